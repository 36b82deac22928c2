// The outcome of an operation that can fail: its value, or a message that
// says what went wrong. Used instead of a bool with an out-parameter, or an
// empty optional with the reason only in a log line, so the caller gets both
// the failure and its reason from the return value.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// What a failed operation returns: `return platform::Failure{"no such file"};`.
struct Failure {
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; asking a failure for one is a programming error and throws.
    T& value() & { return checked(); }
    const T& value() const& { return const_cast<Result*>(this)->checked(); }
    T&& value() && { return std::move(checked()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U> T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    // The failure's message; empty for a success.
    const std::string& error() const {
        static const std::string kNone;
        return ok() ? kNone : std::get<1>(state_).message;
    }

private:
    T& checked() {
        if (!ok()) throw std::logic_error("no value in a failed result: " + std::get<1>(state_).message);
        return std::get<0>(state_);
    }

    std::variant<T, Failure> state_;
};

// An operation that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

} // namespace platform
