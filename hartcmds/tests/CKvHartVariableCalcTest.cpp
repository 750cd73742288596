/*
 * Computes values from one-operator expressions over variables of a shared map and checks the
 * parsed parts, the result and the errors. CalcMap fills a fresh map with operands; its Calc
 * copies one of them as a template, gives the copy a name and an expression, and hands it to the
 * map. A test then asks for the result, either inside the variable through SetValue with a null
 * source or in another variable through GetValue. Failures arrive as CKvHartException, at parsing
 * or at evaluation.
 */
#include "kv/hartcmds/variables/CKvHartVariableCalc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/platform/KvVariant.h"

namespace {

using kv::hartcmds::test::LibraryLog;

// Span (float 10.5), A (uchar 7), B (uchar 3), C (uchar 100) and Level (int2 -40).
class CalcMap {
public:
    CalcMap() {
        Add("Span", H_FLOAT, "10.5");
        Add("A", H_UCHAR, "7");
        Add("B", H_UCHAR, "3");
        Add("C", H_UCHAR, "100");
        Add("Level", H_INT, "-40");
    }
    ~CalcMap() { map.ClearMap(); }

    // A calculated variable over the first operand's template, registered as name.
    CKvHartVariableCalc* Calc(const char* name, const char* templateName, const char* expression) {
        // SetExpression runs before AddVariable and still finds its operands, so the copy has to
        // bring the template's map with it.
        auto calc =
            std::make_unique<CKvHartVariableCalc>(*map.FindVariableByName(templateName, true));
        // The name goes in before the expression, because a parsing error quotes it ("for variable
        // X").
        calc->SetName(name);
        calc->SetDisplayName(name);
        calc->SetDescription(expression);
        calc->SetExpression(expression);
        // Taken before the move hands the object over; the pointer is good only while the map
        // keeps the variable.
        auto* raw = calc.get();
        map.AddVariable(std::move(calc), true);
        return raw;
    }

    CHartVariableMap map;

private:
    void Add(const char* name, std::int32_t type, const char* value) {
        auto v = std::make_unique<CKvHartVariable>(name, type, 1);
        v->Update(value);
        map.AddVariable(std::move(v), true);
    }
};

TEST(CKvHartVariableCalcTest, ExpressionsComputeInTheFirstOperandsType) {
    struct Case {
        const char* expression;
        const char* first;
        std::int32_t op;
        const char* second;
        const char* result;
    };
    const Case cases[] = {
        {"Span/2", "Span", CKvHartVariableCalc::kDivide, "2", "5.25"},
        {" Span / 2 ", "Span", CKvHartVariableCalc::kDivide, "2", "5.25"},
        {"A+B", "A", CKvHartVariableCalc::kPlus, "B", "10"},
        // One operator only: the rest is ignored.
        {"A+B*C", "A", CKvHartVariableCalc::kPlus, "B", "10"},
        {"A-B", "A", CKvHartVariableCalc::kMinus, "B", "4"},
        {"B-A", "B", CKvHartVariableCalc::kMinus, "A", "252"},  // wraps in uchar
        {"A*B", "A", CKvHartVariableCalc::kTimes, "B", "21"},
        {"C/A", "C", CKvHartVariableCalc::kDivide, "A", "14"},
        {"Level*2", "Level", CKvHartVariableCalc::kTimes, "2", "-80"},
    };
    // A new map for each case lets the same name X be registered again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        LibraryLog log;
        CalcMap m;
        auto* calc = m.Calc("X", c.first, c.expression);
        EXPECT_EQ(calc->GetFirstOperand(), c.first);
        EXPECT_EQ(calc->GetOperator(), c.op);
        EXPECT_EQ(calc->GetSecondOperand(), c.second);
        // The cast selects the overload for a variable pointer; with no source the variable works
        // out its own value. B-A gives 3 - 7 = -4, which is 252 in a uchar, and C/A gives 100 / 7
        // = 14 with the fraction dropped.
        calc->SetValue(static_cast<const CKvVariable*>(nullptr));
        EXPECT_EQ(calc->AsString(nullptr), c.result);
        // The target has the calculated type, so both texts are formatted alike, as with 5.25 for
        // the float.
        CKvHartVariable target("T", calc->GetHartType(), 1);
        calc->GetValue(&target);
        EXPECT_EQ(target.AsString(nullptr), c.result);
    }
}

TEST(CKvHartVariableCalcTest, EveryEvaluationUsesTheCurrentOperands) {
    LibraryLog log;
    CalcMap m;
    auto* calc = m.Calc("Half", "Span", "Span/2");
    // Changed after the expression was parsed: 3 / 2 gives 1.50, while a result kept from parsing
    // would be 5.25.
    m.map.FindVariableByName("Span", true)->Update("3");
    CKvHartVariable target("T", H_FLOAT, 1);
    calc->GetValue(&target);
    EXPECT_EQ(target.AsString(nullptr), "1.50");
}

TEST(CKvHartVariableCalcTest, BadExpressionsRaise10003) {
    struct Case {
        const char* expression;
        const char* message;
    };
    const Case cases[] = {
        // No separator: the whole text is taken as the first operand's name.
        {"Span % 2", "Could not find variable \"Span % 2\""},
        {"Missing+2", "Could not find variable \"Missing\""},
        // A first operand followed by no operator; the missing operator prints as nothing.
        {"Span", "Illegal operator '' found in the expression \"Span\" for variable X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        LibraryLog log;
        CalcMap m;
        try {
            m.Calc("X", "Span", c.expression);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10003);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
            EXPECT_TRUE(log.HasLine("ERROR: ", c.message));
        }
        // The exception leaves Calc before AddVariable, so a failed expression registers nothing.
        EXPECT_EQ(m.map.FindVariableByName("X", false), nullptr);
    }
}

TEST(CKvHartVariableCalcTest, AnOperandRemovedLaterIsAnErrorNotACrash) {
    LibraryLog log;
    CKvHartVariable span("Span", H_FLOAT, 1);
    auto standalone = CKvHartVariableCalc(span);
    // No map holds it: its operand cannot be found.
    EXPECT_THROW(standalone.SetExpression("Span/2"), CKvHartException);
    CKvHartVariable target("T", H_FLOAT, 1);
    // The failed SetExpression does not make evaluation harmless: GetValue raises too, and the
    // target stays uninitialized.
    EXPECT_THROW(standalone.GetValue(&target), CKvHartException);
    EXPECT_FALSE(target.IsInitialized());
}

TEST(CKvHartVariableCalcTest, ALiteralTheTypeRefusesIsAnError) {
    LibraryLog log;
    CalcMap m;
    // Parsing accepts the literal, since this call is not expected to throw. Only the evaluation
    // finds that 300 does not fit a uchar.
    auto* calc = m.Calc("X", "A", "A+300");
    CKvHartVariable target("T", H_UCHAR, 1);
    EXPECT_THROW(calc->GetValue(&target), CKvHartException);
}

TEST(CKvHartVariableCalcTest, CopiesKeepTheExpression) {
    LibraryLog log;
    CalcMap m;
    auto* calc = m.Calc("X", "A", "A*B");
    auto clone = calc->Clone();
    auto* copy = dynamic_cast<CKvHartVariableCalc*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFirstOperand(), "A");
    EXPECT_EQ(copy->GetOperator(), CKvHartVariableCalc::kTimes);
    EXPECT_EQ(copy->GetSecondOperand(), "B");
    // The clone was not added to the map itself, yet it still reaches A and B: 7 * 3 = 21.
    copy->SetValue(static_cast<const CKvVariable*>(nullptr));
    EXPECT_EQ(copy->AsString(nullptr), "21");
}

}  // namespace
