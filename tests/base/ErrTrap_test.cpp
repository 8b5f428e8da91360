/*
 * Checks how ErrTrap runs pieces of code and keeps what they throw as VB-style run-time errors. A
 * callable goes through step, which tells whether it succeeded, or through value, which gives a
 * fallback on failure. The trap holds the first and last error and a count until clear, and report
 * hands the last one to the shared error reporter.
 */
#include "base/ErrTrap.h"

#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrTrap, ResumeNextRunsEveryStepAndKeepsTheLastError)
{
    ErrTrap trap;
    int ran = 0;
    EXPECT_FALSE(trap.step([&] { ++ran; vb::CLng(vb::Value("abc")); }));
    EXPECT_TRUE(trap.step([&] { ++ran; }));
    EXPECT_FALSE(trap.step([&] { ++ran; throw vb::RuntimeError(53, "File not found", "Gantro"); }));
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(trap.failed());
    // The first error stays put while error() moves on to the latest, here from the type mismatch
    // to 53.
    EXPECT_EQ(trap.errorCount(), 2);
    EXPECT_EQ(trap.firstError().number, vb::errTypeMismatch);
    EXPECT_EQ(trap.error().number, 53);
    EXPECT_EQ(trap.error().source, "Gantro");

    trap.clear();
    EXPECT_FALSE(trap.failed());
    EXPECT_EQ(trap.error().number, 0);
}

TEST(ErrTrap, StopAtFirstSkipsTheStepsAfterAnError)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    int ran = 0;
    trap.step([&] { ++ran; });
    trap.step([&] { ++ran; throw vb::RuntimeError(vb::errOverflow); });
    // A skipped step also returns false, so the result alone does not tell whether it ran; the
    // counter does.
    EXPECT_FALSE(trap.step([&] { ++ran; }));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(trap.error().number, vb::errOverflow);
}

TEST(ErrTrap, AValueStepGivesTheFallbackWhenItRaises)
{
    ErrTrap trap;
    EXPECT_EQ(trap.value([] { return vb::CLng(vb::Value("12")); }, -1), 12);
    EXPECT_EQ(trap.value([] { return vb::CLng(vb::Value("x")); }, -1), -1);
    EXPECT_EQ(trap.errorCount(), 1);
}

TEST(ErrTrap, OtherExceptionsBecomeRunTimeErrorsWithTheProgramAsSource)
{
    ErrTrap trap;
    trap.step([] { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(trap.error().number, 51);
    EXPECT_TRUE(trap.error().description.contains("disk on fire"));
    EXPECT_EQ(trap.error().source, mdlWyBaseErrorReport::ErrProgramName());
    // std::bad_alloc derives from std::exception, so it has to be recognised before the general
    // case that gives 51.
    trap.step([] { throw std::bad_alloc(); });
    EXPECT_EQ(trap.error().number, vb::errOutOfMemory);
    // A run-time error without a source gets the program's name, as the
    // platform's own errors do; one with a source keeps it.
    trap.step([] { throw vb::RuntimeError(vb::errDivisionByZero); });
    EXPECT_EQ(trap.error().source, mdlWyBaseErrorReport::ErrProgramName());
    EXPECT_EQ(ErrTrap::platformError(70).description, "Permission denied");
}

TEST(ErrTrap, ReportHandsTheLastErrorToTheReporter)
{
    // The reporter keeps state outside the trap, so it is reset before the boxes are counted.
    mdlWyBaseErrorReport::ErrReportResetForTesting();
    ui::PromptRecorder prompts;
    ErrTrap trap;
    EXPECT_TRUE(trap.report("Nothing").NoError);
    EXPECT_EQ(prompts.count(), 0u);

    trap.step([] { throw vb::RuntimeError(13, "Type mismatch", "Gantro"); });
    const auto info = trap.report("DATALoadSites", "Loading");
    EXPECT_FALSE(info.NoError);
    EXPECT_EQ(info.Number, 13);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, "DATALoadSites");
    EXPECT_TRUE(prompts.last().text.startsWith("Doing=<Loading>\r\nError Number=<13>"));
}

TEST(ErrTrap, WhatIsNoRunTimeErrorIsNotTrapped)
{
    ErrTrap trap;
    // An int is neither a run-time error nor a std::exception, so it passes through step and
    // leaves the trap unmarked.
    EXPECT_THROW(trap.step([] { throw 42; }), int);
    EXPECT_FALSE(trap.failed());
}
