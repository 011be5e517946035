#pragma once
// A line along the bottom of every screen that tells the player progress is not being saved,
// and why. It lives in a view of its own that survives scene changes.

#include <string>

namespace lp {

class Runtime;

// The view's name; its text child is kSaveNoticeTextName.
inline constexpr const char* kSaveNoticeName = "Save Notice";
inline constexpr const char* kSaveNoticeTextName = "Text";

// Shows `text` (replacing an earlier notice), or removes the notice when `text` is empty.
void ShowSaveNotice(Runtime& runtime, const std::string& text);

}  // namespace lp
