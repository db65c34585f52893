#pragma once
// A run of user-perceived characters inside one line, addressed by cluster index and
// backed by the line's cluster boundaries, so no character is ever copied out.

#include <cstddef>
#include <string_view>

namespace Core::MiniYAML {

class CharView {
public:
    CharView() = default;
    // `bounds` holds the byte offset of every cluster boundary of `line`; nullptr means every
    // byte is a cluster (an ASCII line). `first` and `last` are cluster indices.
    CharView(std::string_view line, const std::size_t* bounds, std::size_t first, std::size_t last)
        : line_(line), bounds_(bounds), first_(first), last_(last) {}

    std::size_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }

    // Byte offset in the line where character i starts (i == size() gives the end).
    std::size_t byteOffset(std::size_t i) const {
        std::size_t k = first_ + i;
        return bounds_ != nullptr ? bounds_[k] : k;
    }
    std::string_view at(std::size_t i) const {
        std::size_t b = byteOffset(i);
        return line_.substr(b, byteOffset(i + 1) - b);
    }
    // Character i is exactly the one-byte character c (not c with a combining mark).
    bool is(std::size_t i, char c) const {
        std::size_t b = byteOffset(i);
        return byteOffset(i + 1) - b == 1 && line_[b] == c;
    }
    bool isBlank(std::size_t i) const { return is(i, ' ') || is(i, '\t'); }
    bool startsWith(char c) const { return !empty() && is(0, c); }

    CharView sub(std::size_t from, std::size_t to) const {
        return CharView(line_, bounds_, first_ + from, first_ + to);
    }
    CharView from(std::size_t i) const { return sub(i, size()); }
    std::string_view text() const { return text(0, size()); }
    std::string_view text(std::size_t from, std::size_t to) const {
        std::size_t b = byteOffset(from);
        return line_.substr(b, byteOffset(to) - b);
    }

private:
    std::string_view line_;
    const std::size_t* bounds_ = nullptr;
    std::size_t first_ = 0;
    std::size_t last_ = 0;
};

} // namespace Core::MiniYAML
