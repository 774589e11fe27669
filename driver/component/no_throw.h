#pragma once
// Nothing thrown may leave an exported function or a component method: the caller is C or
// COM code that cannot catch it, and the host process would end. These run a body and turn
// whatever it throws into the failure answer of the function in question.
#include <new>

#include "platform/com/types.h"

namespace driver::component {

template <typename Result, typename Body>
Result AnswerOr(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// For COM methods whose failure is an error code: E_OUTOFMEMORY when memory ran out,
// E_UNEXPECTED for anything else.
template <typename Body>
com::HRESULT HresultOf(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return com::E_OUTOFMEMORY;
  } catch (...) {
    return com::E_UNEXPECTED;
  }
}

}  // namespace driver::component
