// A process that has forbidden dumps says so, and is as it says: checked in
// a process of its own, which the call changes for its whole life.

#include <gtest/gtest.h>

#include "ChildProcess.h"

TEST(CoreDumps, ForbiddenForTheWholeProcess) {
    ChildProcess probe(ChildProcess::Beside("platform_probe"), {"coredumps"});
    ASSERT_TRUE(probe.Started());
    // 1: the call failed; 3: it said done, and is not (stderr says what).
    EXPECT_EQ(probe.Wait(), 0);
}
