// The fixed list of 224 subject categories counted by the category vector.
#pragma once

#include <array>
#include <string_view>

namespace tesmur::import {

inline constexpr size_t kCategoryCount = 224;
extern const std::array<std::string_view, kCategoryCount> kCategories;

}  // namespace tesmur::import
