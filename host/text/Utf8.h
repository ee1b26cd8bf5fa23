#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace resident {

// UTF-8 decoding with the replacement policy the Unicode standard recommends:
// every maximal ill-formed subsequence becomes one U+FFFD, so a broken byte
// never swallows the valid text after it.
namespace host {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the code point starting at `position` (which must be inside `text`)
// and advances `position` past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& position) noexcept;

// Appends the UTF-8 form; surrogates and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

bool IsValidUtf8(std::string_view text) noexcept;

// `for (char32_t c : Utf8CodePoints(text))` walks the code points of a view.
class Utf8CodePoints {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const char32_t*;
        using reference = char32_t;

        iterator() = default;
        iterator(std::string_view text, std::size_t position) noexcept : text_(text), position_(position) { Load(); }

        char32_t operator*() const noexcept { return current_; }
        // Byte offset of the current code point, for slicing the source text.
        std::size_t offset() const noexcept { return position_; }

        iterator& operator++() noexcept {
            position_ = next_;
            Load();
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept {
            return a.text_.data() == b.text_.data() && a.position_ == b.position_;
        }

    private:
        void Load() noexcept {
            next_ = position_;
            current_ = position_ < text_.size() ? DecodeUtf8(text_, next_) : U'\0';
        }

        std::string_view text_;
        std::size_t position_ = 0;
        std::size_t next_ = 0;
        char32_t current_ = U'\0';
    };

    explicit Utf8CodePoints(std::string_view text) noexcept : text_(text) {}

    iterator begin() const noexcept { return {text_, 0}; }
    iterator end() const noexcept { return {text_, text_.size()}; }

private:
    std::string_view text_;
};

}  // namespace host

}  // namespace resident
