/*
 * Holds an expression of two operands and one operator, and works it out anew on each read.
 * SetExpression splits the text into an operator code and two operand strings, which Evaluate
 * later looks up and combines. GetValue writes the result into another variable, while SetValue
 * ignores its argument and stores the result in this one. SetExpression has to run first, since
 * Evaluate works from what it stored.
 */
#include "kv/hartcmds/variables/CKvHartVariableCalc.h"

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CStringToken.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/platform/KvVariant.h"
#include "variables/MapLookup.h"

namespace {

constexpr const char* kOperators = "-+/*";

}  // namespace

CKvHartVariableCalc::CKvHartVariableCalc(const CKvHartVariable& templateVariable)
    : CKvHartVariable(templateVariable) {}

CKvHartVariableCalc::CKvHartVariableCalc(const CKvHartVariableCalc& source)
    : CKvHartVariable(source),
      m_operator(source.m_operator),
      m_operand1(source.m_operand1),
      m_operand2(source.m_operand2) {}

CKvHartVariableCalc::~CKvHartVariableCalc() = default;

std::unique_ptr<CKvVariable> CKvHartVariableCalc::Clone() const {
    return std::make_unique<CKvHartVariableCalc>(*this);
}

void CKvHartVariableCalc::SetExpression(const char* expression) {
    NameKvJmzDb::CStringToken tokens(expression, kOperators);
    const std::string first = tokens.NextToken();
    const char op = tokens.GetLastSeparator();
    // The returned variable is dropped: the lookup is made only as a check that the first operand
    // names a variable. An error here leaves the earlier expression in place, because the members
    // are written last.
    kv::hartcmds::FindInMapOf(*this, first.c_str());
    std::int32_t code = kPlus;
    switch (op) {
        case '+':
            code = kPlus;
            break;
        case '-':
            code = kMinus;
            break;
        case '*':
            code = kTimes;
            break;
        case '/':
            code = kDivide;
            break;
        default: {
            // Only a missing operator (NUL) gets here; it prints as nothing rather than
            // cutting the message short.
            const std::string shown = op != '\0' ? std::string(1, op) : std::string();
            CKvHartException error(10003);
            error.Format("Illegal operator '%s' found in the expression \"%s\" for variable %s",
                         shown.c_str(), GetDescription(), Name());
            kv::hartcmds::RaiseLogged(error);
        }
    }
    m_operator = code;
    m_operand1 = first;
    // The second operand is not looked up here, because it may be a literal: "Temp*2" stores
    // kTimes, "Temp" and "2".
    m_operand2 = tokens.HasMoreTokens() ? tokens.NextToken() : std::string();
}

KvVariant CKvHartVariableCalc::Evaluate() const {
    // The expression was checked when set; an operand removed since is an error, not a crash.
    const CKvHartVariable& first = kv::hartcmds::FindInMapOf(*this, m_operand1.c_str());
    const CKvHartVariable* second = GetVarNamed(m_operand2.c_str(), false);
    // Declared outside the if because second may point to it until the operation has run.
    CKvHartVariable literal;
    if (second == nullptr) {
        // The literal is read in the first operand's type.
        literal = &first;
        literal.Update(m_operand2.c_str());
        second = &literal;
    }
    switch (m_operator) {
        case kMinus:
            return first - second;
        case kTimes:
            return first * second;
        case kDivide:
            return first / second;
        default:
            return first + second;
    }
}

void CKvHartVariableCalc::GetValue(CKvVariable* target) {
    if (target == nullptr) {
        return;
    }
    // A local that can be changed, because CKvVariable::SetVariantValue converts the variant in
    // place.
    KvVariant result = Evaluate();
    target->SetVariantValue(&result, 1);
}

void CKvHartVariableCalc::SetValue(const CKvVariable*) {
    KvVariant result = Evaluate();
    SetVariantValue(&result, 1);
}
