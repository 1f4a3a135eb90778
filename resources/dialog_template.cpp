// Reader of extended dialog templates; see dialog_template.h.
#include "resources/dialog_template.h"

namespace tessora {
namespace {

// A bounds-checked little-endian cursor over the template bytes.
class Reader {
  public:
    // The class keeps pos_ <= size_ at all times. Each check is therefore written as size_ - pos_
    // < n, which cannot wrap below zero, whereas pos_ + n could overflow for a large n.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool u8(std::uint8_t& v) {
        if (size_ - pos_ < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool u16(std::uint16_t& v) {
        if (size_ - pos_ < 2) return false;
        // Low byte first: 0x34 0x12 gives 0x1234.
        v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool i16(std::int16_t& v) {
        std::uint16_t u;
        if (!u16(u)) return false;
        // Reinterprets the same 16 bits as signed, so 0xFFFF becomes -1.
        v = static_cast<std::int16_t>(u);
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint16_t lo, hi;
        // If only the low half is present, the cursor has already moved by 2. That does no harm
        // because parse_dialog_template gives up at the first failed read.
        if (!u16(lo) || !u16(hi)) return false;
        v = static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16);
        return true;
    }
    bool skip(std::size_t n) {
        if (size_ - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    // Items start on a 4-byte boundary, counted from the start of the template.
    bool align4() { return skip((4 - pos_ % 4) % 4); }

    // A null-terminated UTF-16LE string, narrowed.
    bool text(std::string& out) {
        out.clear();
        for (;;) {
            std::uint16_t unit;
            if (!u16(unit)) return false;
            if (unit == 0) return true;
            // Tested after the terminator, so exactly 1024 characters followed by a null are
            // accepted and a 1025th is refused. This also bounds memory for a block without a
            // terminator.
            if (out.size() >= kMaxDialogText) return false;
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
    }
    // A string or an ordinal (0xFFFF followed by the value). 0x0000 alone is "none".
    bool name(DialogName& out) {
        out = DialogName{};
        if (size_ - pos_ < 2) return false;
        // Peeks without moving the cursor: for a string, this unit is already its first character
        // and text() must read it again. A lone 0x0000 is read there as an empty string.
        const std::uint16_t first =
            static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        if (first == 0xFFFF) {
            pos_ += 2;
            out.is_ordinal = true;
            return u16(out.ordinal);
        }
        return text(out.text);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

bool parse_dialog_template(const std::uint8_t* data, std::size_t size, DialogTemplate& out) {
    out = DialogTemplate{};
    if (data == nullptr) return false;
    Reader r(data, size);
    std::uint16_t version, signature, count;
    if (!r.u16(version) || !r.u16(signature) || version != 1 || signature != 0xFFFF) return false;
    if (!r.u32(out.help_id) || !r.u32(out.ex_style) || !r.u32(out.style) || !r.u16(count))
        return false;
    // Checked before reserve(), so the count in the data cannot ask for more than 256 items' worth
    // of memory.
    if (count > kMaxDialogItems) return false;
    if (!r.i16(out.x) || !r.i16(out.y) || !r.i16(out.cx) || !r.i16(out.cy)) return false;
    // The title goes through text(), not name(), so 0xFFFF there is an ordinary character and not
    // the mark of an ordinal.
    if (!r.name(out.menu) || !r.name(out.window_class) || !r.text(out.title)) return false;
    // The font fields are present in the bytes only when this bit is set; reading them without it
    // would take the first item's bytes as a font.
    out.has_font = (out.style & kDialogStyleSetFont) != 0;
    if (out.has_font) {
        if (!r.u16(out.point_size) || !r.u16(out.weight) || !r.u8(out.italic) ||
            !r.u8(out.charset) || !r.text(out.typeface)) {
            return false;
        }
    }
    out.items.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        DialogItem item;
        // Padding goes before each item, not after it, so the last one needs none. From offset 70
        // it skips 2 bytes, from 72 none.
        if (!r.align4()) return false;
        if (!r.u32(item.help_id) || !r.u32(item.ex_style) || !r.u32(item.style)) return false;
        if (!r.i16(item.x) || !r.i16(item.y) || !r.i16(item.cx) || !r.i16(item.cy)) return false;
        if (!r.u32(item.id) || !r.name(item.window_class) || !r.name(item.text)) return false;
        // The creation data must be stepped over to reach the next item, and a size running past
        // the block fails the parse.
        if (!r.u16(item.extra_size) || !r.skip(item.extra_size)) return false;
        out.items.push_back(std::move(item));
    }
    // Bytes left after the last item are not examined, and a count of 0 gives a valid template
    // without items.
    return true;
}

}  // namespace tessora
