#pragma once
// A calculated variable: its value is "first operand <operator> second operand", where the first
// operand names a variable of the map and the second names one or is a literal read in the first
// operand's type. Only one operator is read ("A+B*C" is A+B), and "-" cannot start a literal.
// The variable holds names only, never pointers: every GetValue recomputes from the operands'
// current values. Threading as CKvHartVariable.

#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartcmds/variables/CKvHartVariable.h"

class KvVariant;

class CKvHartVariableCalc : public CKvHartVariable {
public:
    enum Operator : std::int32_t { kPlus = 0, kMinus = 1, kTimes = 2, kDivide = 3 };

    // The base part is a copy of templateVariable; no expression yet.
    explicit CKvHartVariableCalc(const CKvHartVariable& templateVariable);
    CKvHartVariableCalc(const CKvHartVariableCalc& source);
    ~CKvHartVariableCalc() override;

    std::unique_ptr<CKvVariable> Clone() const override;

    // Parses "name op operand" with op one of + - * /. A first operand that names no variable
    // of the map raises CKvHartException 10003 "Could not find variable \"%s\""; a first
    // operand followed by no operator raises 10003 "Illegal operator '%c' found in the
    // expression \"%s\" for variable %s" (the description, which holds the expression text).
    void SetExpression(const char* expression);

    // The result is stored in target (GetValue) or in this variable (SetValue, whose argument
    // is ignored), through SetVariantValue. A missing first operand raises 10003; a literal
    // that the first operand's type or range refuses raises 10006.
    using CKvHartVariable::GetValue;
    void GetValue(CKvVariable* target) override;
    using CKvHartVariable::SetValue;
    void SetValue(const CKvVariable* ignored) override;

    std::int32_t GetOperator() const { return m_operator; }
    const std::string& GetFirstOperand() const { return m_operand1; }
    const std::string& GetSecondOperand() const { return m_operand2; }

private:
    KvVariant Evaluate() const;

    std::int32_t m_operator = kPlus;
    std::string m_operand1;
    std::string m_operand2;
};
