#pragma once
// Placeholder: the orthographic camera. Replaced by the real one.
namespace lp {
class Camera {};
}  // namespace lp
