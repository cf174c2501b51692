#include "c_identifier.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(IdentifierFromFileName, KeepsLettersAndDigitsLowerCased) {
    const struct {
        std::filesystem::path file;
        const char* name;
    } cases[] = {
        {"beep.wav", "beep"},
        {"Low Battery-2.wav", "low_battery_2"},
        {"8bit.wav", "_8bit"},
        {"sounds/Door--Open!!.WAV", "door_open_"},
        {"take.2.final.wav", "take_2_final"},
        {u8"Gru\u00df \u97f3.wav", "gru_"},
        {"-x-.wav", "_x_"},
        {"noextension", "noextension"},
        {"short.wav", "short_sound"},
        {"New.wav", "new_sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(IdentifierFromFileName(c.file), c.name);
    }
}

TEST(CIdentifier, IdentifiersAndKeywords) {
    const struct {
        const char* text;
        bool identifier;
        bool keyword;
    } cases[] = {
        {"beep", true, false},   {"_8bit", true, false},  {"Beep_2", true, false}, {"2beep", false, false},
        {"be-ep", false, false}, {"", false, false},       {"int", true, true},     {"new", true, true},
        {"_Bool", true, true},   {"char8_t", true, true}, {"and_eq", true, true},  {"interrupt", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsCIdentifier(c.text), c.identifier);
        EXPECT_EQ(IsKeyword(c.text), c.keyword);
    }
}

}  // namespace
}  // namespace quendrel
