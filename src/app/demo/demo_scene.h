#pragma once
// The desktop runtime's demo scene, shown by the lumopath-demo program.

#include <memory>

namespace lp {

class Runtime;
struct GameContent;

void BuildDemo(Runtime& runtime, const std::shared_ptr<const GameContent>& content);

}  // namespace lp
