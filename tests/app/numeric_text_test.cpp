#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/numeric_text.h"
#include "app/value_ranges.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// The usual table: the ten digits, then ".", "-", "+", "E", "e" and a blank.
void setUsualValidChars() {
    const char* entries[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "+", "E", "e", " "};
    for (int k = 0; k < 16; ++k) g.validChars(k + 1) = entries[k];
    g.nValidNum = 16;
}

class NumericText : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        setUsualValidChars();
        forms::setServiceMode(forms::ServiceMode::Scripted);
        forms::clearMessages();
    }
};

struct CheckCase {
    std::string text;
    int16_t n;
    std::string result;
    std::string badChar;
};

TEST_F(NumericText, CheckNumTextNamesTheBadCharacterAndRebuildsExponentTexts) {
    const std::vector<CheckCase> cases = {
        {"12.5", 16, "12.5", "0"},
        {"12a5", 16, "12a5", "a"},
        {"1x2y", 16, "1x2y", "y"}, // the last bad one is named
        {"", 16, "", "0"},
        {"1.5", 10, "1.5", "."},                    // the batch count accepts digits only
        {"1 2", 10, "1 2", " "},                    // only a blank at the end is let through
        {"1\xC3\xA9", 16, "1\xC3\xA9", "\xC3\xA9"}, // an accented letter is named whole
        // A trailing blank ends the text, but what precedes it is still checked.
        {"12 ", 16, "12 ", "0"},
        {"0 ", 10, "0 ", "0"},
        {"1x ", 16, "1x ", "x"},
        // Mantissa E exponent.
        {"2.5E3", 16, "2500", "0"},
        {"1.5E-2", 16, "0.015", "0"},
        {"-4E+2", 16, "-400", "0"},
        {"2.5E3 ", 16, "2500", "0"},
        {"0E5", 16, "0", "0"},
        {"1.5e3", 16, "1.5e3", "0"},  // a small e is an ordinary character
        {"1e2E3", 16, "100000", "0"}, // the mantissa is read as any number text
        {"1E2E3", 16, "100", "E"},    // refused, but rebuilt from the first two parts
        // Rebuilt once by products; the text that comes back is taken as it stands, however often it is
        // read again, and so is any text in the form the program writes a single in.
        {"9.230001E10", 16, "9.23E+10", "0"},
        {"9.23E+10", 16, "9.23E+10", "0"},
        {"3.730316E-30", 16, "3.730316E-30", "0"},
        {"3.7303168E-30", 16, "3.7303168E-30", "0"},
        {"1E+07 ", 16, "1E+07", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" n " + std::to_string(c.n));
        EXPECT_EQ(checkNumText(c.text, c.n), c.result);
        EXPECT_EQ(g.badChar, c.badChar);
    }
}

// What the user types is worked out by the products whatever its form, so that one number typed two ways is
// one value; what the program wrote is taken as it stands, however often it is read again. Figures: the
// products of single floats (0.1 a double, each product rounded to a single) worked out apart.
TEST_F(NumericText, TheUsersTypingIsWorkedOutAndTheProgramsTextTakenAsItStands) {
    const struct {
        std::string text;
        TextSource source;
        std::string result, badChar;
    } cases[] = {
        {"9.23E10", TextSource::Typed, "9.229999E+10", "0"},
        {"9.23E+10", TextSource::Typed, "9.229999E+10", "0"},
        {"9.229999E+10", TextSource::Typed, "9.229999E+10", "0"}, // the text shown, typed again
        {"3.730316E-30", TextSource::Typed, "3.730317E-30", "0"},
        {"1E-5", TextSource::Typed, "9.999999E-06", "0"},
        {"2.5E3 ", TextSource::Typed, "2500", "0"},
        {"2500 ", TextSource::Typed, "2500 ", "0"},
        {"1,5E3", TextSource::Typed, "1,5E3", ","},
        {"1E39", TextSource::Typed, "1E39", "E"},
        {"9.23E10", TextSource::Written, "9.23E10", "0"},
        {"9.23E+10", TextSource::Written, "9.23E+10", "0"},
        {"3.730316E-30", TextSource::Written, "3.730316E-30", "0"},
        {"9.2299993088E+10", TextSource::Written, "9.2299993088E+10", "0"}, // a double's general form
        {"1E-5 ", TextSource::Written, "1E-5", "0"},
        {"1E39", TextSource::Written, "1E39", "E"},
        {"1E-46", TextSource::Written, "1E-46", "E"},
        {"1E", TextSource::Written, "1E", "E"},
        {"1E5x", TextSource::Written, "1E5x", "x"},
        {"0E5", TextSource::Written, "0E5", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" " + (c.source == TextSource::Typed ? "typed" : "written"));
        EXPECT_EQ(checkNumText(c.text, 16, c.source), c.result);
        EXPECT_EQ(g.badChar, c.badChar);
    }
    // The number check takes the same way.
    EXPECT_EQ(typedNumber("9.23E+10", false, -FLT_MAX, FLT_MAX, TextSource::Typed), 9.229999e10);
    EXPECT_EQ(typedNumber("9.23E10", false, -FLT_MAX, FLT_MAX, TextSource::Typed), 9.229999e10);
    EXPECT_EQ(typedNumber("9.23E10", false, -FLT_MAX, FLT_MAX, TextSource::Written), 9.23e10);
    EXPECT_EQ(typedNumber("9.2299993088E+10", false, -FLT_MAX, FLT_MAX, TextSource::Written),
              9.2299993088e10);
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(NumericText, CheckNumTextRefusesExponentTextsThatAreNoSingleFloat) {
    // Unreadable parts, and exponents that overflow the counter or drive the value out of the single
    // range, are refused quickly and returned unchanged.
    for (std::string text : {"1E", "E5", "1.2.3E4", "1E+", "-E2", "1E99999", "0E99999", "1E39", "5E32767",
                             "1E-46", "1E-32768"}) {
        SCOPED_TRACE(text);
        g.badChar = "0";
        EXPECT_EQ(checkNumText(text, 16), text);
        EXPECT_EQ(g.badChar, "E");
    }
    EXPECT_EQ(checkNumText("1E5x", 16), "1E5x");
    EXPECT_EQ(g.badChar, "x");
}

// A typed number beyond the single floats is a number, and the message says what is wrong with it; the
// "E" of such a value is no bad character. Other refusals keep their messages.
TEST_F(NumericText, TypedNumberBeyondTheSingleRangeIsNamedAsSuch) {
    const std::string beyond = std::string(kBeyondSingleRange) + ":  ";
    const struct {
        std::string text, message;
    } cases[] = {
        {"1e39", beyond + "1e39"},
        {"-1E39", beyond + "-1E39"},
        {"3.5e38", beyond + "3.5e38"},
        {"1E-46", "There is an invalid character:  E\n\r1E-46"},
        {"1e39x", "There is an invalid character:  x\n\r1e39x"},
        {"1-2", "This is not a number:  1-2"},
        {"3.4e38", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forms::clearMessages();
        EXPECT_EQ(typedNumber(c.text).has_value(), c.message.empty());
        EXPECT_EQ(forms::shownMessages(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// The message names the largest magnitude a single float takes, and says what is true: every number
// beyond it is refused, every number up to it (whichever way it is written) is taken as a single.
TEST_F(NumericText, TheSingleRangeMessageNamesTheLargestSingle) {
    const std::string message = kBeyondSingleRange;
    const size_t end = message.find("E+38") + 4;
    const size_t start = message.find_last_of(' ', end) + 1;
    const std::optional<double> largest = strictNumber(message.substr(start, end - start));
    ASSERT_TRUE(largest.has_value()) << message;
    for (const char* text : {"3.4028235E+38", "-3.4028235E+38", "340282350000000000000000000000000000000",
                             "-340282350000000000000000000000000000000",
                             "340282360000000000000000000000000000000", "3.5e38", "3.4e38"}) {
        SCOPED_TRACE(text);
        forms::clearMessages();
        const bool beyond = std::fabs(*strictNumber(text)) > *largest;
        const std::optional<double> v = typedNumber(text);
        EXPECT_EQ(v.has_value(), !beyond);
        if (v) {
            EXPECT_LE(std::fabs(*v), static_cast<double>(std::numeric_limits<float>::max()));
        }
        EXPECT_EQ(typedSingle(text).has_value(), !beyond);
        EXPECT_EQ(forms::shownMessages().size(), beyond ? 2u : 0u);
    }
}

// At the small end every value is taken only when its seven-digit text, the program's, reads back as a
// value taken: the smallest normal single and the one after it are written 1.175494E-38, below the smallest,
// and are refused for every kind, the any-single cadmium constants too; from the single after them on,
// whose text is 1.175495E-38, values are taken.
TEST_F(NumericText, TheSmallestValuesTakenAreThoseWhoseTextReadsBack) {
    const float smallest = FLT_MIN, next = std::nextafter(smallest, 1.0f), taken = std::nextafter(next, 1.0f);
    ASSERT_EQ(generalSingle(taken), "1.175495E-38");
    for (const ContextValue kind : {ContextValue::Transmission, ContextValue::Monitor,
                                    ContextValue::Wavelength, ContextValue::CadmiumAverage})
        for (const float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::string(contextValueName(kind)) + (sign < 0 ? ", negative" : ""));
            const ValueEntry entry = ValueEntry::DataFileRow; // a negative transmission is a data file's
            EXPECT_TRUE(contextValueRefusal(kind, sign * smallest, entry));
            EXPECT_TRUE(contextValueRefusal(kind, sign * next, entry));
            if (sign > 0 || kind == ContextValue::Transmission || kind == ContextValue::CadmiumAverage) {
                EXPECT_FALSE(contextValueRefusal(kind, sign * taken, entry));
                EXPECT_FALSE(contextValueRefusal(kind, *strictNumber(generalSingle(sign * taken)), entry));
            }
        }
}

TEST_F(NumericText, NumTextEChecksEveryCharacterAndLeavesTheStateAlone) {
    g.badChar = "untouched";
    EXPECT_EQ(numTextE("12.5E3", 16), "0");
    EXPECT_EQ(numTextE("1x2y", 16), "y");
    EXPECT_EQ(numTextE("1E2E3", 16), "E");
    EXPECT_EQ(numTextE("12 ", 10), " "); // no trailing-blank allowance here
    EXPECT_EQ(numTextE("", 16), "0");
    EXPECT_EQ(g.badChar, "untouched");
}

struct FormatCase {
    float value;
    int16_t digits;
    int32_t places;
    std::string text;
};

TEST_F(NumericText, FD2RoundsToEvenWritesSevenDigitsAndCuts) {
    const std::vector<FormatCase> cases = {
        {3.14159f, 5, 3, "3.142"},
        {1234.5678f, 5, 3, "1234.5"}, // cut, not rounded again
        {12345.678f, 5, 2, "12345"},  // the point left by the cut is dropped
        {4, 5, 0, "4"},
        {7, 0, 0, "7"},
        {2.5f, 3, 0, "2"}, // ties to even, on the exact value of the single float
        {3.5f, 3, 0, "4"},
        {0.5f, 3, 0, "0"},
        {-1.25f, 6, 1, "-1.2"},
        {0.125f, 5, 2, "0.12"},
        {0.375f, 5, 2, "0.38"},
        {1.005f, 5, 2, "1.00"}, // the single float lies below the half
        {0.015f, 5, 2, "0.01"}, // below the half too
        {0.025f, 5, 2, "0.03"}, // above it
        {-0.04f, 5, 1, "0.0"},  // no sign on a zero
        {0.00001234f, 8, 6, "0.000012"},
        {1E10f, 15, 2, "10000000000.00"},
        {123456789.0f, 15, 2, "123456800.00"}, // seven significant digits
        {3.14159f, 2, 3, "3.1"},
        {3.14159f, 1, 3, "3"},
        {0.1f, 3, 1000000000, "0.10"}, // many places cost nothing
        // An integer part longer than the cut is returned whole rather than cut into a wrong number.
        {123456789.0f, 5, 2, "123456800"},
        {1234567.0f, 5, 2, "1234567"},
        {-12345.0f, 3, 1, "-12345"},
        {-1.25f, 0, 1, "-1"},
        {123456.7f, 5, 2, "123456"}, // exactly digits + 1: the cut itself drops the decimals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.digits) + " " +
                     std::to_string(c.places));
        EXPECT_EQ(FD2(c.value, c.digits, c.places), c.text);
    }
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(NumericText, FD2PadRightAlignsInTheField) {
    const std::vector<FormatCase> cases = {
        {3.14159f, 8, 3, "   3.142"}, {1234.5678f, 5, 3, "1234.5"}, {12345.678f, 5, 2, "12345"},
        {4, 5, 0, "    4"},           {-1.25f, 6, 1, "  -1.2"},     {123456789.0f, 5, 2, "123456800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.digits) + " " +
                     std::to_string(c.places));
        EXPECT_EQ(FD2pad(c.value, c.digits, c.places), c.text);
    }
}

TEST_F(NumericText, FD2FailureShowsItsArgumentsAndGivesAnEmptyText) {
    EXPECT_EQ(FD2(1, -1, 2), "");
    EXPECT_EQ(FD2(2.5f, 5, -1), "");
    EXPECT_EQ(FD2pad(1, -1, 2), "");
    const std::vector<std::string> expected = {
        "FD2 value=1 digits=-1 places=2",
        "FD2 value=2.5 digits=5 places=-1",
        "FD2 value=1 digits=-1 places=2",
    };
    EXPECT_EQ(forms::shownMessages(), expected);
}

// A value beyond the single-float range (arithmetic that overflowed before it was shown) is written as
// what it is, in the field; its diagnostic goes to the debug log only, never to a message box.
TEST_F(NumericText, FD2OfAValueBeyondTheSingleRangeSaysSoWithoutAMessage) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FD2(inf, 10, 3), "Infinity");
    EXPECT_EQ(FD2(-inf, 10, 3), "-Infinity");
    EXPECT_EQ(FD2pad(inf, 10, 3), "  Infinity");
    EXPECT_EQ(FD2pad(std::numeric_limits<float>::quiet_NaN(), 10, 3), "       NaN");
    EXPECT_EQ(FD2exact(inf, 10, 3), "Infinity");
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

// The exponent form of a number no single holds, or too long for its column: the most digits, seven at
// most, within the width.
TEST_F(NumericText, ExponentTextKeepsWithinItsWidth) {
    const struct {
        double value;
        size_t width;
        const char* text;
    } cases[] = {
        {1.825910e58, 13, "1.82591E+58"},
        {1.825910e58, 10, "1.8259E+58"},
        {-2e11, 10, "-2E+11"},
        {1.351262372e55, 13, "1.351262E+55"},
        {1e-300, 3, "1E-300"},
        {0, 10, "0"},
        {std::numeric_limits<double>::infinity(), 10, "Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(exponentText(c.value, c.width), c.text) << c.value;
    // In a column: FD2 while its digits stay within it, the exponent form beyond.
    EXPECT_EQ(FD2column(1.23456, 10, 3), "     1.235");
    EXPECT_EQ(FD2column(1e30, 10, 3), "     1E+30");
}

} // namespace
