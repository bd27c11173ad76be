#pragma once
// A reader of small C-like script files: global variables and functions with
// typed parameters and bodies of declarations, "if" blocks and calls. It
// checks the structure, records declarations, builds an operator tree for
// every condition and traces what it reads on the standard output; nothing
// is evaluated.
#include <list>
#include <map>
#include <set>

#include "foundation/ScriptLexer.h"
#include "foundation/String.h"

struct ScriptVariable {
    String name;
    int type = 0;  // scriptTypeFromName
};

class ScriptStatement {
public:
    virtual ~ScriptStatement() {}
    virtual void run() {}
};

class ScriptBlock {
public:
    std::map<String, ScriptVariable*> locals;
    std::list<ScriptStatement*> statements;  // left empty by the reader

    ScriptBlock() = default;
    ScriptBlock(const ScriptBlock&) = delete;
    ScriptBlock& operator=(const ScriptBlock&) = delete;
    ~ScriptBlock();

    // Reads up to the block's '}' (its '{' already read).
    void parse(ScriptLexer& lexer, int depth);
};

class ScriptFunction {
public:
    ScriptBlock* body = nullptr;  // none when no block followed

    ScriptFunction() = default;
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;
    ~ScriptFunction() { delete body; }
    void run();
};

enum {
    SCRIPTOP_EQUAL = 1,
    SCRIPTOP_PLUS = 21,
    SCRIPTOP_INCREMENT = 22,
    SCRIPTOP_MINUS = 23,
    SCRIPTOP_DECREMENT = 24,
    SCRIPTOP_TIMES = 25,
    SCRIPTOP_DIVIDE = 26,
    SCRIPTOP_POWER = 27,
    SCRIPTOP_ASSIGN = 31,
    SCRIPTOP_ADD_ASSIGN = 32,
    SCRIPTOP_SUBTRACT_ASSIGN = 33,
    SCRIPTOP_MULTIPLY_ASSIGN = 34,
    SCRIPTOP_DIVIDE_ASSIGN = 35,
    SCRIPTOP_CALL = 41
};

// One node of a condition's operator tree; the condition itself is the root.
class ScriptCondition {
public:
    int op = 0;  // 0 for a leaf
    ScriptCondition* left = nullptr;
    ScriptCondition* right = nullptr;
    std::vector<String> operands;  // root only: the operand texts in order
    std::vector<int> operators;    // root only: operators[i] follows operands[i]

    ScriptCondition() = default;
    ScriptCondition(const ScriptCondition&) = delete;
    ScriptCondition& operator=(const ScriptCondition&) = delete;
    ~ScriptCondition();

    // Reads from the '(' to the ')' and traces "Condition: ...".
    void parse(ScriptLexer& lexer);
    // Builds the tree over the recorded operators.
    void buildTree();

    static const int maxOperands = 255;
};

class Script {
public:
    std::map<String, ScriptVariable*> variables;
    std::set<String> statics;
    std::map<String, ScriptFunction*> functions;  // a declared name may hold none

    // Reads the file; a file that cannot be opened raises StreamError.
    explicit Script(const String& path);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script();

    void dump();
    void declareFunction(const String& name);

private:
    void parse(ScriptLexer& lexer);
    void parseFunction(ScriptLexer& lexer, const String& name);
};
