#include "platform/engine.h"

#include <algorithm>

#include "platform/alert.h"
#include "platform/table.h"
#include "platform/table_index.h"

namespace tesmur {

Engine::Engine(Alert& alert) {
  areas_.reserve(kAreas);
  for (int n = 1; n <= kAreas; ++n) {
    areas_.push_back(std::make_unique<WorkArea>(alert, unique_));
    areas_.back()->number_ = n;
  }
}

Engine::~Engine() {
  try {
    close_all();
  } catch (...) {
    // An abort while closing at the end of the run leaves nothing to do.
  }
}

WorkArea& Engine::area(int n) {
  // Areas are numbered 1 to 9; the steps use no other numbers.
  n = std::clamp(n, 1, kAreas);
  return *areas_[static_cast<size_t>(n - 1)];
}

void Engine::close_all() {
  for (auto& area : areas_) area->close();
}

}  // namespace tesmur
