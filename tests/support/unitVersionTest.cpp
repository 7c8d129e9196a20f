/*
 * Checks ExtractField, which picks the field at a zero-based index from separator-split text, and
 * the application version helpers, which build a version and build number from a four-field file
 * version into shared state that ClearApplicationVersion resets.
 */
#include <gtest/gtest.h>

#include "support/unitVersion.h"

namespace kestrix {
namespace {

TEST(ExtractField, CountsFieldsBetweenSeparators)
{
    const struct
    {
        const char* text;
        int index;
        const char* field;
    } cases[] = {
        {"1.3.0.29", 0, "1"}, {"1.3.0.29", 1, "3"}, {"1.3.0.29", 3, "29"}, {"1.3.0.29", 4, ""},
        {"1.3.0.29", -1, ""}, {"", 0, ""},          {"", 1, ""},           {"5", 0, "5"},
        {"5", 1, ""},         {"a..c", 1, ""},      {"a..c", 2, "c"},      {".a", 0, ""},
        {"a.", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractField(c.text, c.index, '.'), c.field)
            << "text: " << c.text << " index: " << c.index;
    }
    // Only the separator passed in splits the text, so the dot stays inside field 1.
    EXPECT_EQ(ExtractField("a;b.c", 1, ';'), "b.c");
}

TEST(ReadApplicationVersion, KeepsFieldsOneTwoAndFour)
{
    const struct
    {
        const char* fileVersion;
        const char* version;
        const char* build;
    } cases[] = {
        {"1.3.0.29", "1.3", "29"},
        {"2.0", "2.0", ""},
        {"5", "5.", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // The version is shared state, so it is cleared before each case to keep an earlier read
        // from showing through.
        ClearApplicationVersion();
        ReadApplicationVersion(c.fileVersion);
        EXPECT_EQ(ApplicationVersion(), c.version) << c.fileVersion;
        EXPECT_EQ(ApplicationBuild(), c.build) << c.fileVersion;
    }
    ClearApplicationVersion();
    EXPECT_EQ(ApplicationVersion(), "");
    EXPECT_EQ(ApplicationBuild(), "");
}

TEST(ReadApplicationVersion, UsesTheBuiltFileVersion)
{
    const std::string_view fileVersion = FileVersion();
    // These guards make sure the built file version has exactly four fields, so the expectations
    // below compare real values.
    ASSERT_EQ(ExtractField(fileVersion, 4, '.'), "");
    ASSERT_NE(ExtractField(fileVersion, 3, '.'), "");
    ReadApplicationVersion();
    EXPECT_EQ(ApplicationVersion(),
              ExtractField(fileVersion, 0, '.') + "." + ExtractField(fileVersion, 1, '.'));
    EXPECT_EQ(ApplicationBuild(), ExtractField(fileVersion, 3, '.'));
    // Cleared again so this test's reading does not leak into later tests.
    ClearApplicationVersion();
}

}  // namespace
}  // namespace kestrix
