#pragma once
// What an operation came to: its own value, its failure, or a stop. A stop is
// what the user asked for and never a failure: it is OperationStopped, the
// value a turn throws and a result holds.

#include <utility>
#include <variant>

#include "fileio/Failure.h"
#include "operation/OperationHost.h"

namespace velkor {

// The value of an operation that brings nothing but its end.
struct TDone {};

template <typename T = TDone>
class TResult {
  public:
    // NOLINTBEGIN(google-explicit-constructor): an operation returns any of the three
    TResult(T value) : end_(std::in_place_index<0>, std::move(value)) {}
    TResult(TFailure failure) : end_(std::in_place_index<1>, std::move(failure)) {}
    TResult(OperationStopped stop) : end_(std::in_place_index<2>, stop) {}
    // NOLINTEND(google-explicit-constructor)

    bool Ok() const { return end_.index() == 0; }
    bool Failed() const { return end_.index() == 1; }
    bool Stopped() const { return end_.index() == 2; }

    // Only of a result that is Ok.
    T& Value() { return std::get<0>(end_); }
    const T& Value() const { return std::get<0>(end_); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    // Only of a result that Failed.
    const TFailure& Failure() const { return std::get<1>(end_); }

    // The failure or the stop of another operation's result that is not Ok,
    // as this one's.
    template <typename U>
    static TResult EndOf(const TResult<U>& other) {
        if (other.Failed()) return other.Failure();
        return OperationStopped{};
    }

  private:
    std::variant<T, TFailure, OperationStopped> end_;
};

}  // namespace velkor
