#pragma once
// A line along the bottom of every screen that tells the player progress is not being saved,
// and why. It lives in a view of its own that survives scene changes.

#include <string>

namespace lp {

class Runtime;

// The view's name; its text child is kSaveNoticeTextName.
inline constexpr const char* kSaveNoticeName = "Save Notice";
inline constexpr const char* kSaveNoticeTextName = "Text";
// How long news of a save that could not be read stays.
inline constexpr float kSaveNewsSeconds = 12.0f;

// Shows `text` (replacing an earlier notice), or removes the notice when `text` is empty.
// With `seconds` > 0 it goes by itself after that long: news of something past, not a state
// that lasts.
void ShowSaveNotice(Runtime& runtime, const std::string& text, float seconds = 0.0f);

}  // namespace lp
