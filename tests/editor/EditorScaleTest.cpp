// The rule that decides the editor's scale, as a table over its three
// inputs, and its reading of the environment and the display through the
// headless platform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "EditorScale.h"
#include "HeadlessFixture.h"

namespace {

const char* const kOverrides[] = {nullptr, "1", "2", "1.5", "auto", " 2", ""};
const std::optional<double> kHints[] = {std::nullopt, 1.0, 1.5, 2.0, std::nan(""), -2.0, 40.0};
const std::optional<std::string> kDpis[] = {std::nullopt, "96", "144", "192", "lots", "-192", "96.5", " 192 "};

std::string describe(const char* o, std::optional<double> h, const std::optional<std::string>& d) {
    return std::string("override ") + (o ? "\"" + std::string(o) + "\"" : "unset") + ", hint " +
           (h ? std::to_string(*h) : "none") + ", Xft.dpi " + (d ? "\"" + *d + "\"" : "none");
}

// Without an override: the scale for each hint (rows) and Xft.dpi
// (columns) of the tables above.
const int kWithoutOverride[7][8] = {
    //  none  96  144  192  lots  -192  96.5  " 192 "
    {1, 1, 2, 2, 1, 1, 1, 2},  // no hint
    {1, 1, 2, 2, 1, 1, 1, 2},  // 1.0: does not overrule the screen
    {2, 2, 2, 2, 2, 2, 2, 2},  // 1.5
    {2, 2, 2, 2, 2, 2, 2, 2},  // 2.0
    {1, 1, 2, 2, 1, 1, 1, 2},  // not a number: as none
    {1, 1, 2, 2, 1, 1, 1, 2},  // negative: as none
    {1, 1, 2, 2, 1, 1, 1, 2},  // 40: not a scale, as none
};

TEST(EditorScaleRule, TheUsersChoiceWinsThenAHintOf1Point5OrXftDpiOf144Give2) {
    for (const char* o : kOverrides)
        for (size_t h = 0; h < std::size(kHints); ++h)
            for (size_t d = 0; d < std::size(kDpis); ++d) {
                const EditorScaleChoice c = chooseEditorScale(o, kHints[h], kDpis[d]);
                int expected = kWithoutOverride[h][d];
                if (o && std::string(o) == "2")
                    expected = 2;
                else if (o && *o)
                    expected = 1;   // "1", and every value that is not 1 or 2
                EXPECT_EQ(c.scale, expected) << describe(o, kHints[h], kDpis[d]);
                EXPECT_FALSE(c.reason.empty()) << describe(o, kHints[h], kDpis[d]);
            }
}

TEST(EditorScaleRule, EveryUnreadableValueIsToldAndNoReadableOneIs) {
    struct Case {
        const char* override_;
        std::optional<double> hint;
        std::optional<std::string> dpi;
        size_t notes;
        const char* mentioned;
    };
    const Case cases[] = {
        {nullptr, 1.0, "192", 0, nullptr},
        {"2", std::nullopt, std::nullopt, 0, nullptr},
        {"auto", std::nullopt, std::nullopt, 1, "auto"},
        {nullptr, std::nan(""), std::nullopt, 1, "not a number"},
        {nullptr, 0.0, "96", 1, "scale factor 0"},
        {nullptr, std::nullopt, "lots", 1, "lots"},
        {nullptr, std::nullopt, "0", 1, "\"0\""},
        {nullptr, -1.0, "20000", 2, "20000"},
    };
    for (const Case& k : cases) {
        const EditorScaleChoice c = chooseEditorScale(k.override_, k.hint, k.dpi);
        ASSERT_EQ(c.notes.size(), k.notes) << describe(k.override_, k.hint, k.dpi);
        if (k.mentioned) {
            bool found = false;
            for (const std::string& n : c.notes) found = found || n.find(k.mentioned) != std::string::npos;
            EXPECT_TRUE(found) << "no note names " << k.mentioned;
        }
    }
    EXPECT_NE(chooseEditorScale(nullptr, 1.0, "192").reason.find("Xft.dpi 192"), std::string::npos)
        << "the reason says where the choice came from";
}

// decideEditorScale reads TRELLISOR_SCALE and, only when that and the hint
// leave the choice open, the display's Xft.dpi.
class DecidedScale : public testsupport::HeadlessTest {
protected:
    void TearDown() override {
        unsetenv("TRELLISOR_SCALE");
        HeadlessTest::TearDown();
    }
};

TEST_F(DecidedScale, TheDisplayIsAskedOnlyWhenTheOverrideAndTheHintLeaveTheChoiceOpen) {
    backend.setDisplayResource("Xft.dpi", "192");
    EXPECT_EQ(decideEditorScale(std::nullopt), 2);
    EXPECT_EQ(backend.displayResourceQueries(), 1);
    EXPECT_EQ(decideEditorScale(1.0), 2) << "a hint of 1.0 leaves it to the screen";
    EXPECT_EQ(backend.displayResourceQueries(), 2);
    EXPECT_EQ(decideEditorScale(2.0), 2);
    EXPECT_EQ(backend.displayResourceQueries(), 2) << "a hint of 2 decides alone";
    setenv("TRELLISOR_SCALE", "1", 1);
    EXPECT_EQ(decideEditorScale(2.0), 1);
    EXPECT_EQ(backend.displayResourceQueries(), 2) << "the user's choice decides alone";
    setenv("TRELLISOR_SCALE", "", 1);
    backend.setDisplayResource("Xft.dpi", "96");
    EXPECT_EQ(decideEditorScale(std::nullopt), 1) << "an empty TRELLISOR_SCALE is unset";
    EXPECT_EQ(backend.displayResourceQueries(), 3);
}

}  // namespace
