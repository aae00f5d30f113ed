#include "box_name.h"

#include <gtest/gtest.h>

#include <string>

#include "pellik/storage_error.h"

namespace pellik {
namespace {

TEST(BoxName, LowerCasesNamesThatStayInTheFolder) {
    const struct {
        std::string given, expected;
    } cases[] = {
        {"history_enc", "history_enc"},
        {"History_Plain", "history_plain"},
        {"A-1.b", "a-1.b"},
        {"x", "x"},
        {std::string(kMaxBoxNameLength, 'Q'), std::string(kMaxBoxNameLength, 'q')},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeBoxName(c.given), c.expected) << c.given;
}

TEST(BoxName, RefusesNamesThatCouldLeaveTheFolderOrBreakAFileName) {
    const std::string refused[] = {
        "",
        "../history",
        "a/b",
        "/abs",
        "..",
        ".",
        ".hidden",
        "a..b",
        std::string("nul\0byte", 8),
        "with space",
        "tab\t",
        "back\\slash",
        "caf\xc3\xa9",
        "new\nline",
        std::string(kMaxBoxNameLength + 1, 'a'),
    };
    for (const auto& name : refused) {
        EXPECT_THROW(normalizeBoxName(name), StorageError) << name;
    }
    try {
        normalizeBoxName(std::string("a\0/b", 4));
    } catch (const StorageError& e) {
        EXPECT_EQ(std::string(e.what()).find('\0'), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("a\\x00/b"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace pellik
