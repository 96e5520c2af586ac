#pragma once
// A small sparse 2D table (the town grid): cells in insertion order, found by a
// linear search.
#include <cstdint>
#include <vector>

template <class T>
struct ArrayContent {
  int32_t m_I = 0;
  int32_t m_J = 0;
  T m_T{};
};

template <class T>
class CustomArray {
 public:
  // The value of the first cell at (i, j); false and a default value when absent.
  bool TryGetValue(int32_t i, int32_t j, T& value) const {
    for (const auto& c : m_ArrayContents) {
      if (c.m_I == i && c.m_J == j) {
        value = c.m_T;
        return true;
      }
    }
    value = T{};
    return false;
  }

  void SetValue(int32_t i, int32_t j, const T& _value) {
    for (auto& c : m_ArrayContents) {
      if (c.m_I == i && c.m_J == j) {
        c.m_T = _value;
        return;
      }
    }
    m_ArrayContents.push_back(ArrayContent<T>{i, j, _value});
  }

  std::vector<ArrayContent<T>> m_ArrayContents;
};
