/*
 * Checks that FitFormInit returns 0 and leaves the FFit window loaded.
 */
#include <gtest/gtest.h>

#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "support/program_dir.h"

using FitFormLoad = WindowsTest;

TEST_F(FitFormLoad, LoadsAtStartUp) {
    EXPECT_EQ(FitFormInit(), 0);
    EXPECT_TRUE(forms::isLoaded<FFit>());
}
