#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ExceptionPolicy.h"

namespace grablet {
namespace {

using Next = ExceptionPolicy::Next;

// One thing that happens to the exception handler, and what the policy must answer.
struct Step {
    enum class Event { Initialised, Terminate, Exception, NoException, Ok, Cancel, Uncaught };
    Event event;
    std::optional<Next> expected;  // nothing for events that have no answer
    std::vector<std::string> diagnostics = {};
};

struct Story {
    const char* name;
    std::vector<Step> steps;
};

using E = Step::Event;
const std::string kLine = "TApplication.HandleException Unable to write";
const std::string kSecond =
    "TApplication.HandleException: there was another exception during showing the first "
    "exception";

class ExceptionPolicyTest : public testing::TestWithParam<Story> {};

TEST_P(ExceptionPolicyTest, AnswersEachEventInTurn) {
    ExceptionPolicy policy;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        std::optional<Next> next;
        std::vector<std::string> lines;
        switch (step.event) {
            case E::Initialised:
                policy.initialised();
                break;
            case E::Terminate:
                policy.terminateRequested();
                break;
            case E::Exception:
            case E::NoException: {
                const auto message = step.event == E::Exception
                                         ? std::optional<std::string>("Unable to write")
                                         : std::nullopt;
                const auto decision = policy.exceptionLeftHandler(message);
                next = decision.next;
                lines = decision.diagnostics;
                if (decision.next == Next::ShowDialog) {
                    EXPECT_EQ(decision.message, "Unable to write");
                }
                break;
            }
            case E::Ok:
            case E::Cancel:
                next = policy.dialogAnswered(step.event == E::Ok);
                break;
            case E::Uncaught: {
                const auto decision = policy.uncaught(std::string("Unable to write"));
                next = decision.next;
                lines = decision.diagnostics;
                break;
            }
        }
        EXPECT_EQ(next, step.expected);
        EXPECT_EQ(lines, step.diagnostics);
    }
}

const std::vector<std::string> kOne = {kLine};

INSTANTIATE_TEST_SUITE_P(
    Stories, ExceptionPolicyTest,
    testing::Values(
        Story{"OkGoesOnAndTheNextExceptionShowsAgain",
              {{E::Initialised, {}},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Ok, Next::GoOn},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Ok, Next::GoOn}}},
        Story{"CancelEndsAtOnceAndSilencesTheRest",
              {{E::Initialised, {}},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Cancel, Next::EndAtOnce},
               {E::Exception, Next::EndAtOnce, {}}}},
        Story{"SecondExceptionUnderTheDialogEndsAtOnce",
              {{E::Initialised, {}},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Exception, Next::EndAtOnce, {kSecond}}}},
        Story{"TerminateUnderTheDialogMakesItsAnswerCancel",
              {{E::Initialised, {}},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Terminate, {}},
               {E::Ok, Next::EndAtOnce}}},
        Story{"AfterTerminateNothingIsShown",
              {{E::Initialised, {}},
               {E::Terminate, {}},
               {E::Exception, Next::GoOn, kOne},
               {E::Exception, Next::GoOn, kOne}}},
        Story{"NoExceptionObjectGetsALineAndNoDialog",
              {{E::Initialised, {}},
               {E::NoException, Next::GoOn, {"TApplication.HandleException Strange Exception "}},
               {E::Exception, Next::ShowDialog, kOne}}},
        Story{"BeforeInitialisationNothingIsShown", {{E::Exception, Next::GoOn, kOne}}},
        Story{"UncaughtShowsTheDialogWithItsHeading",
              {{E::Initialised, {}},
               {E::Uncaught,
                Next::ShowDialog,
                {"grablet: uncaught exception: Unable to write", kLine}},
               {E::Ok, Next::GoOn}}},
        Story{"UncaughtAgainWhileItRunsEndsAtOnce",
              {{E::Initialised, {}},
               {E::Uncaught,
                Next::ShowDialog,
                {"grablet: uncaught exception: Unable to write", kLine}},
               {E::Uncaught, Next::EndAtOnce}}},
        Story{"UncaughtAfterCancelEndsAtOnce",
              {{E::Initialised, {}},
               {E::Exception, Next::ShowDialog, kOne},
               {E::Cancel, Next::EndAtOnce},
               {E::Uncaught, Next::EndAtOnce}}},
        Story{
            "UncaughtAtExitAfterTerminateShowsNothing",
            {{E::Initialised, {}},
             {E::Terminate, {}},
             {E::Uncaught, Next::GoOn, {"grablet: uncaught exception: Unable to write", kLine}}}}),
    [](const testing::TestParamInfo<Story>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
