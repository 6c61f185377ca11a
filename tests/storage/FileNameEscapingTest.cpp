/*
 * Checks that escaping swaps each path character for its named token and that unescaping turns
 * every token back, so each pair round-trips both ways.
 */
#include "storage/FileNameEscaping.h"

#include <gtest/gtest.h>

TEST (FileNameEscaping, TokensBothWays)
{
    // Tokens may sit flush against each other, as in the slash token followed by the less-than
    // token, and must still split back apart; plain and empty names pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "C:\\Users\\x\\Music", "C:__BACKSLASH__Users__BACKSLASH__x__BACKSLASH__Music" },
        { "/home/x/<a> & b", "__SLASH__home__SLASH__x__SLASH____LT__a__GT__ __AND__ b" },
        { "plain", "plain" },
        { "", "" },
    };
    for (const auto& [plain, escaped] : cases)
    {
        EXPECT_EQ (escapeFileName (plain), escaped);
        EXPECT_EQ (unescapeFileName (escaped), plain);
    }
    // A path that itself holds a token reads back with the character.
    EXPECT_EQ (unescapeFileName ("a__SLASH__b"), "a/b");
}
