/*
 * Checks how script text becomes a Script with variables, functions and blocks, and how the lexer
 * and condition parser beneath it consume their input. The parser reports its steps and errors on
 * standard output, so several tests capture that trace and compare it word for word. Whole scripts
 * go through parseScript, which reads a real file, while lexer and condition tests read from
 * memory through LexerFixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/TempDir.h"
#include "foundation/DataStream.h"
#include "foundation/Script.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Parses a script text; returns the script and what it wrote.
std::unique_ptr<Script> parseScript(const std::string& text, std::string& output) {
    // The folder must exist while the Script constructor opens test.script by its bare name. It
    // can go afterwards, since the tests use just the parsed result.
    TempDir* dir = new TempDir();
    dir->writeFile("test.script", text);
    CaptureStdout();
    std::unique_ptr<Script> script(new Script("test.script"));
    output = GetCapturedStdout();
    delete dir;
    return script;
}

// Members are built in declaration order and each builds on the one before: the stream on the
// characters of bytes, the lexer on the stream. Reordering them would use members that are not
// built yet. The false keeps the buffer with bytes, so the stream does not free it.
struct LexerFixture {
    explicit LexerFixture(const std::string& text)
        : bytes(text), stream((uint8_t*)&bytes[0], (int)bytes.size(), false), lexer(&stream) {}
    std::string bytes;
    DataStream stream;
    ScriptLexer lexer;
};

TEST(Script, GlobalsAndFunctions) {
    std::string out;
    auto script = parseScript("int count;\nfloat rate = 2.5;\nthing x;\nint main(int a, float b) { }\nvoid f() {}\n",
                              out);
    ASSERT_EQ(script->variables.size(), 3u);
    EXPECT_EQ(script->variables.at("count")->type, 1);
    EXPECT_EQ(script->variables.at("rate")->type, 3);
    // An unknown type name still declares the variable, with type 0.
    EXPECT_EQ(script->variables.at("x")->type, 0);
    ASSERT_EQ(script->functions.size(), 2u);
    ASSERT_NE(script->functions.at("main")->body, nullptr);
    EXPECT_TRUE(script->functions.at("main")->body->locals.empty());
    EXPECT_EQ(out, "Function main (int) (float)\nFunction f\n");

    CaptureStdout();
    // A new name is added with a null function, while a name that already has a function keeps it.
    // The dump below lists names sorted, not in source order.
    script->declareFunction("later");
    script->declareFunction("main");
    script->dump();
    EXPECT_EQ(GetCapturedStdout(),
              "\n\nDebug data for script:\n----------------------\nVariable: count\nVariable: rate\nVariable: x\n"
              "Function: f\nFunction: later\nFunction: main\n");
    EXPECT_EQ(script->functions.at("later"), nullptr);
    EXPECT_NE(script->functions.at("main"), nullptr);
}

TEST(Script, BlockWithLocalsConditionAndCalls) {
    std::string out;
    // The quoted argument holds a comma and a closing parenthesis, which must not end the argument
    // or the call.
    auto script = parseScript(
        "void run() {\n  int n = 4;\n  string s;\n  if (y == 3) { foo(y); }\n  bar( \"a,)\", 2);\n}\nint after;\n", out);
    EXPECT_EQ(out, "Function run\n - \n4\nCondition: y (==) 3 \nCall - foo\nCall - bar\n");
    const ScriptBlock* body = script->functions.at("run")->body;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->locals.size(), 2u);
    EXPECT_EQ(body->locals.at("n")->type, 1);
    EXPECT_EQ(body->locals.at("s")->type, 5);
    EXPECT_TRUE(body->statements.empty());
    EXPECT_EQ(script->variables.count("after"), 1u);  // reading went on after the function
    script->functions.at("run")->run();
}

TEST(Script, ErrorsAndMessages) {
    std::string out;
    auto script = parseScript("int a;\n\nint b ?\nint c;\n", out);
    EXPECT_EQ(out, "Error at line 2: Parse error\n");
    EXPECT_EQ(script->variables.count("c"), 1u);

    parseScript("int f() x;", out);
    EXPECT_EQ(out, "Function f\nUnexpected character - expected block\n\n");
    parseScript("int f()", out);
    EXPECT_EQ(out, "Function f\nUnexpected end of file\n\n");
    EXPECT_THROW(Script("missing.script"), StreamError);
}

TEST(Script, UnfinishedOrOddInputEnds) {
    // None of these may loop forever or crash.
    const char* texts[] = {"int f() { foo(2.5); x = 3; call }", "int f() { if (a", "int f() { bar(",
                           "int f() { if x { } }",               "int f( { ",       "int f() { int",
                           "int f() { if ((a)) {} }",            "\"",              "int f() {{{{",
                           "int f() { foo \"unterminated"};
    for (const char* text : texts) {
        std::string out;
        parseScript(text, out);
        SUCCEED() << text;
    }
    // 5000 nested blocks, none of them closed: the parse has to return at this depth too.
    std::string deep = "int f() {";
    for (int i = 0; i < 5000; ++i) deep += "if (a) {";
    std::string out;
    parseScript(deep, out);
}

struct ConditionCase {
    const char* text;
    std::vector<int> operators;
    const char* trace;
};

// operators holds every operator in reading order, but the trace shows symbols just for *, =, ==
// and the call. In f(x, y) == 2 the call counts as operator 41 and its arguments leave no operands
// in the trace.
TEST(Script, ConditionOperators) {
    const ConditionCase cases[] = {
        {"(a+=b)", {32}, "Condition: a b \n"},
        {"(a + b)", {21}, "Condition: a b \n"},
        {"(a^b)", {27}, "Condition: a b \n"},
        {"(a*b=c-d/e)", {25, 31, 23, 26}, "Condition: a (*) b (=) c d e \n"},
        {"(a-=b*=c/=d--e++f)", {33, 34, 35, 24, 22}, "Condition: a b c d e f \n"},
        {"(f(x, y) == 2)", {41, 1}, "Condition: f (call)  (==) 2 \n"},
        {"(a b)", {}, "Condition: a \n"},
    };
    for (const ConditionCase& c : cases) {
        LexerFixture f(c.text);
        ScriptCondition condition;
        CaptureStdout();
        condition.parse(f.lexer);
        EXPECT_EQ(GetCapturedStdout(), c.trace) << c.text;
        EXPECT_EQ(condition.operators, c.operators) << c.text;
    }
}

TEST(Script, ConditionTreeSplitsAtTheLowestGroup) {
    // The resulting tree reads (a + b) == ((c * d) ^ e), and the lone operand e is a leaf with op
    // 0.
    LexerFixture f("(a + b == c * d ^ e)");
    ScriptCondition root;
    CaptureStdout();
    root.parse(f.lexer);
    GetCapturedStdout();
    // Operators: + == * ^  -> split at ==; left over +; right: split at ^ (27) before * (25).
    EXPECT_EQ(root.op, SCRIPTOP_EQUAL);
    ASSERT_NE(root.left, nullptr);
    EXPECT_EQ(root.left->op, SCRIPTOP_PLUS);
    ASSERT_NE(root.right, nullptr);
    EXPECT_EQ(root.right->op, SCRIPTOP_POWER);
    ASSERT_NE(root.right->left, nullptr);
    EXPECT_EQ(root.right->left->op, SCRIPTOP_TIMES);
    EXPECT_EQ(root.right->right->op, 0);

    // More than 255 operands: the rest is dropped.
    std::string many = "(";
    // 301 operands are written; 255 stay, joined by 254 operators.
    for (int i = 0; i < 300; ++i) many += "a+";
    many += "a)";
    LexerFixture g(many);
    ScriptCondition big;
    CaptureStdout();
    big.parse(g.lexer);
    GetCapturedStdout();
    EXPECT_EQ(big.operands.size(), 255u);
    EXPECT_EQ(big.operators.size(), 254u);
}

TEST(ScriptLexer, Values) {
    // Blanks and commas before a value are skipped. Quoted text gives kind 5 and may hold
    // delimiters or escaped quotes. A bare word gives kind 1, runs on through an opening
    // parenthesis and loses a quote inside it.
    const struct {
        const char* text;
        bool result;
        int kind;
        const char* value;
    } cases[] = {
        {" , \"a\\\"b\"", true, 5, "a\"b"},
        {"\"x, y)\"", true, 5, "x, y)"},
        {"abc def", true, 1, "abc"},
        {"f(x)", true, 1, "f(x"},
        {"a\"b c", true, 1, "ab"},
        {") x", false, 0, ""},
        {".5", true, 0, ""},
        {"", true, 0, ""},
    };
    for (const auto& c : cases) {
        LexerFixture f(c.text);
        String value;
        // Starts at a number no case expects, so a readValue that leaves kind unset fails the
        // test.
        int kind = -1;
        EXPECT_EQ(f.lexer.readValue(value, kind), c.result) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(std::string(value.c_str()), c.value) << c.text;
    }
}

TEST(ScriptLexer, WordsAndDelimiters) {
    LexerFixture f("  one\ttwo(three;x");
    String word;
    EXPECT_TRUE(f.lexer.readIdentifier(word));
    EXPECT_EQ(std::string(word.c_str()), "one");  // a tab ends the word and is dropped
    String second;
    EXPECT_TRUE(f.lexer.readIdentifier(second));
    EXPECT_EQ(std::string(second.c_str()), "two");
    EXPECT_EQ(f.lexer.peekDelimiter(), '(');  // left in the stream
    EXPECT_EQ(f.lexer.peekDelimiter(), '(');
    char c;
    f.lexer.readChar(&c);
    char buffer[4];
    EXPECT_TRUE(f.lexer.readWord(buffer, 4));
    EXPECT_STREQ(buffer, "thr");  // size - 1 bytes; the rest stays
    EXPECT_TRUE(f.lexer.readWord(buffer, 4));
    EXPECT_STREQ(buffer, "ee");
    // The semicolon is consumed as well, so the next word is x.
    EXPECT_EQ(f.lexer.skipToDelimiter(), ';');
    String last;
    EXPECT_FALSE(f.lexer.readIdentifier(last));  // the word reached the end
    EXPECT_EQ(f.lexer.peekDelimiter(), 3);
    EXPECT_EQ(f.lexer.skipToDelimiter(), 0);

    LexerFixture lines("a\nb\n\nc");
    String w;
    while (lines.lexer.readIdentifier(w)) {
    }
    EXPECT_EQ(lines.lexer.line, 3);
    EXPECT_EQ(scriptTypeFromName("uint"), 2);
    EXPECT_EQ(std::string(scriptTypeName(4).c_str()), "bool");
    EXPECT_EQ(std::string(scriptTypeName(9).c_str()), "");
}

}  // namespace
