/*
 * Reads a script in one pass while the Script constructor runs. Script::parse handles the top
 * level, parseFunction a parameter list and ScriptBlock::parse a body, which calls itself for the
 * block of an "if" and hands the condition to ScriptCondition. They share one ScriptLexer, so each
 * must leave it where the next one starts. Declared names end up in the maps of Script and
 * ScriptBlock, which own the objects through raw pointers. A condition and a nested block live
 * only until their "if" has been read.
 */
#include "foundation/Script.h"

#include <cstdio>
#include <string>

#include "foundation/FileStream.h"

namespace {

// Blocks nest at most this deep; deeper ones are skipped to their end.
const int maxBlockDepth = 64;

// The group of an operator, lowest first; -1 for operators outside the groups.
int groupOf(int op) {
    // A lower group is split first by buildRange and so ends up nearer the root.
    if (op == 11 || op == 12) return 0;
    if (op >= 1 && op <= 5) return 1;
    if (op == 27) return 2;
    if (op == 25 || op == 26) return 3;
    return -1;
}

// Puts the lowest-group operator of [begin, end) in the node and builds the ranges on either side
// as its children. For "a * b == c" the codes are {25, 1}: 1 has the lower group, so "==" becomes
// the root, "*" its left child and an empty leaf its right one. The leftmost operator wins a tie,
// and with no grouped operator the first one is taken. Both children are always created, so n
// operators give n + 1 leaves, one for each operand in order.
ScriptCondition* buildRange(const std::vector<int>& ops, size_t begin, size_t end, ScriptCondition* node) {
    if (!node) node = new ScriptCondition();
    if (begin >= end) return node;
    size_t split = begin;
    int best = -1;
    for (size_t i = begin; i < end; ++i) {
        int g = groupOf(ops[i]);
        if (g >= 0 && (best < 0 || g < best)) {
            best = g;
            split = i;
        }
    }
    node->op = ops[split];
    node->left = buildRange(ops, begin, split, nullptr);
    node->right = buildRange(ops, split + 1, end, nullptr);
    return node;
}

const char* labelOf(int op) {
    switch (op) {
    case SCRIPTOP_EQUAL: return " (==)";
    case SCRIPTOP_TIMES: return " (*)";
    case SCRIPTOP_ASSIGN: return " (=)";
    case SCRIPTOP_CALL: return " (call)";
    default: return "";
    }
}

// Reads the values of a call up to its ')'. A byte that starts no value
// (as the '.' of 2.5) is stepped over; a statement's end stops the call.
void skipCallArguments(ScriptLexer& lexer, bool statement) {
    String value;
    int kind;
    while (lexer.readValue(value, kind)) {
        if (lexer.atEnd()) return;
        if (kind != 0) continue;
        char c;
        // Kind 0 means readValue put the byte back, so it has to be taken here or the loop would
        // never move on.
        if (!lexer.readChar(&c)) return;
        if (statement && (c == ';' || c == '{' || c == '}')) {
            lexer.pushBack();
            return;
        }
        if (!statement) {
            // Inside a condition the byte is the condition's again.
            lexer.pushBack();
            return;
        }
    }
}

}  // namespace

// ---- ScriptCondition ----

ScriptCondition::~ScriptCondition() {
    delete left;
    delete right;
}

void ScriptCondition::buildTree() {
    // The old children go first, so the tree can be built again on the same condition.
    delete left;
    delete right;
    left = right = nullptr;
    op = 0;
    buildRange(operators, 0, operators.size(), this);
}

void ScriptCondition::parse(ScriptLexer& lexer) {
    // Operands stay one ahead of operators from here on, up to 255 and 254.
    operands.assign(1, String());
    operators.clear();
    std::string operand;
    bool opened = false;
    bool full = false;
    int mode = 0;  // 0 expecting an operand, 1 inside one, 2 after one and a blank
    auto nextOperand = [&](int code) {
        if (full) return;  // further operands and operators are dropped
        operands.back() = String(operand.c_str());
        operand.clear();
        if (operands.size() >= (size_t)maxOperands) {
            full = true;
            return;
        }
        operators.push_back(code);
        operands.push_back(String());
    };
    char c;
    while (lexer.readChar(&c)) {
        if (!opened) {
            if (isScriptBlank(c)) continue;
            if (c == '(') {
                opened = true;
                continue;
            }
            lexer.log("Unexpected character\n");
            break;
        }
        if (c == ')') break;
        if (isScriptIdentifierByte(c)) {
            // Two operands with no operator between them, as in "a b", end the condition.
            if (mode == 2) break;
            if (!full) operand += c;
            mode = 1;
            continue;
        }
        if (isScriptBlank(c)) {
            if (mode == 1) mode = 2;
            continue;
        }
        if (mode == 0) break;
        if (c == '(') {
            nextOperand(SCRIPTOP_CALL);
            // For "f(1) == 2" the call's ')' is consumed here, which leaves the operands "f", ""
            // and "2" with the operators call and "==". The mode stays non-zero, so an operator
            // may follow the call.
            skipCallArguments(lexer, false);
            continue;
        }
        int code = 0;
        if (c == '*' || c == '+' || c == '-' || c == '/' || c == '=') {
            // One byte of look-ahead tells the two-byte operators apart: "a+=b" gives 32, while in
            // "a+b" the 'b' is put back and the code is 21.
            char next;
            bool more = lexer.readChar(&next);
            if (more && next == '=' && c != '=') code = c == '*' ? 34 : c == '+' ? 32 : c == '-' ? 33 : 35;
            else if (more && next == '=' && c == '=') code = SCRIPTOP_EQUAL;
            else if (more && next == '+' && c == '+') code = SCRIPTOP_INCREMENT;
            else if (more && next == '-' && c == '-') code = SCRIPTOP_DECREMENT;
            else {
                if (more) lexer.pushBack();
                code = c == '*' ? 25 : c == '+' ? 21 : c == '-' ? 23 : c == '/' ? 26 : 31;
            }
        } else if (c == '^') {
            code = SCRIPTOP_POWER;
        } else {
            lexer.log("Error!");
            continue;
        }
        nextOperand(code);
        mode = 0;
    }
    // nextOperand stores an operand only when an operator follows, so the last one is stored here.
    if (!full) operands.back() = String(operand.c_str());
    buildTree();

    std::string trace = "Condition: ";
    for (size_t i = 0; i < operands.size(); ++i) {
        trace += operands[i].c_str();
        if (i < operators.size()) trace += labelOf(operators[i]);
        trace += ' ';
    }
    std::printf("%s\n", trace.c_str());
}

// ---- ScriptBlock and ScriptFunction ----

ScriptBlock::~ScriptBlock() {
    for (auto& entry : locals) delete entry.second;
    for (ScriptStatement* statement : statements) delete statement;
}

void ScriptBlock::parse(ScriptLexer& lexer, int depth) {
    char word[255];
    for (;;) {
        if (!lexer.readWord(word, sizeof word)) {
            if (lexer.atEnd()) return;  // the file ended inside the block
            // readWord has consumed the byte that starts no word; '}' ends the block, others such
            // as ';' are stepped over.
            if (lexer.current == '}') return;
            continue;
        }
        String text(word);
        int type = scriptTypeFromName(text);
        if (type != 0) {
            ScriptVariable* variable = new ScriptVariable();
            variable->type = type;
            lexer.readIdentifier(variable->name);
            char delimiter = lexer.skipToDelimiter();
            if (delimiter == '=') {
                String value;
                int kind;
                lexer.readValue(value, kind);
                lexer.log(" - ");
                lexer.log("%s", value.c_str());
                delimiter = lexer.skipToDelimiter();
            }
            auto found = locals.find(variable->name);
            if (found != locals.end()) {
                delete found->second;
                found->second = variable;
            } else {
                locals[variable->name] = variable;
            }
            // A '}' in place of the ';' closes this block, not just the declaration.
            if (delimiter == '}') return;
        } else if (text == "if") {
            ScriptCondition condition;
            condition.parse(lexer);
            char delimiter = lexer.skipToDelimiter();
            if (delimiter == '{') {
                // Read for its trace and for the position after its '}'; its locals are freed at
                // once.
                ScriptBlock nested;
                if (depth < maxBlockDepth) {
                    nested.parse(lexer, depth + 1);
                } else {
                    // Too deep to follow: skip to the matching '}'.
                    int open = 1;
                    char c;
                    while (open > 0 && lexer.readChar(&c)) open += c == '{' ? 1 : c == '}' ? -1 : 0;
                }
            } else if (delimiter == '}') {
                return;
            }
        } else {
            // Any other word counts as a call, so "x = 5;" is traced as one too. The '(' of "f(1)"
            // becomes part of the first value, and the ')' ends the arguments.
            lexer.log("Call - %s", word);
            skipCallArguments(lexer, true);
        }
    }
}

void ScriptFunction::run() {
    if (!body) return;
    for (ScriptStatement* statement : body->statements) statement->run();
}

// ---- Script ----

Script::Script(const String& path) {
    FileStream file(path, 1);
    ScriptLexer lexer(&file);
    parse(lexer);
    file.close();
}

Script::~Script() {
    for (auto& entry : variables) delete entry.second;
    for (auto& entry : functions) delete entry.second;
}

void Script::declareFunction(const String& name) {
    // A body that was already read is kept.
    if (!functions.count(name)) functions[name] = nullptr;
}

void Script::dump() {
    std::printf("\n\nDebug data for script:\n----------------------\n");
    for (const String& name : statics) std::printf("Static: %s\n", name.c_str());
    for (auto& entry : variables) std::printf("Variable: %s\n", entry.first.c_str());
    for (auto& entry : functions) std::printf("Function: %s\n", entry.first.c_str());
}

void Script::parse(ScriptLexer& lexer) {
    for (;;) {
        String typeWord, name;
        lexer.readIdentifier(typeWord);
        lexer.readIdentifier(name);
        char delimiter = lexer.peekDelimiter();
        // 3 stands for the end of the file and is the only way out; after a parse error reading
        // goes on from the next byte.
        if (delimiter == 3) return;
        if (delimiter == '(') {
            parseFunction(lexer, name);
        } else if (delimiter == ';' || delimiter == '=') {
            ScriptVariable* variable = new ScriptVariable();
            variable->name = name;
            variable->type = scriptTypeFromName(typeWord);
            auto found = variables.find(name);
            if (found != variables.end()) {
                delete found->second;
                found->second = variable;
            } else {
                variables[name] = variable;
            }
            // The first call consumes the peeked delimiter; after '=' the second drops the initial
            // value up to the next delimiter.
            if (lexer.skipToDelimiter() == '=') lexer.skipToDelimiter();
        } else {
            lexer.error("Parse error");
        }
    }
}

void Script::parseFunction(ScriptLexer& lexer, const String& name) {
    char open;
    lexer.readChar(&open);  // the '('
    std::printf("Function %s", name.c_str());
    for (;;) {
        // Parameters come in pairs of type and name, of which only the type is printed: "f(int a,
        // float b)" gives "Function f (int) (float)".
        String type, parameter;
        int kind;
        if (!lexer.readValue(type, kind) || kind == 0 || lexer.atEnd()) break;
        bool more = lexer.readValue(parameter, kind);
        std::printf(" (%s)", type.c_str());
        if (!more) break;  // the ')' came instead of a name
    }
    std::printf("\n");

    ScriptFunction* function = new ScriptFunction();
    // Only '{' brings a body; after ';' or the end of the file the function is still recorded,
    // with a null body.
    char delimiter = lexer.skipToDelimiter();
    if (delimiter == '{') {
        function->body = new ScriptBlock();
        function->body->parse(lexer, 1);
    } else if (delimiter == 0) {
        lexer.log("Unexpected end of file\n");
    } else {
        lexer.log("Unexpected character - expected block\n");
    }
    auto found = functions.find(name);
    if (found != functions.end()) {
        // The last definition of a name wins.
        delete found->second;
        found->second = function;
    } else {
        functions[name] = function;
    }
}
