// dialog_template: the DLGTEMPLATEEX layout, read field by field from little-endian offsets.
#include "tests/kit/dialog_template.h"

#include <span>

namespace shell_test {

namespace {

// Turns an extended dialog template in the program's resources into plain fields that tests can
// compare. load_dialog_template finds the resource and pulls its fields through a forward cursor,
// so the reads must follow the layout exactly, including fields whose values are dropped. Running
// past the end gives zeros and clears a flag that is not set again, so the parser can check it
// between items and once at the end.
class reader {
public:
    explicit reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const noexcept { return ok_; }
    std::uint16_t u16() {
        // A read that does not fit leaves the cursor where it is and returns 0, which also ends a
        // text that lacks its terminator.
        if (offset_ + 2 > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        const auto v = static_cast<std::uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return v;
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        const std::uint32_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    std::uint8_t u8() {
        if (offset_ + 1 > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[offset_++];
    }
    // A null-terminated UTF-16 text, kept as its ASCII characters (the templates use no others).
    std::string text(std::uint16_t first) {
        std::string out;
        // The first unit comes from the caller, which had to read it to tell a text from an
        // ordinal. A failed read ends the loop too, since it yields 0.
        for (std::uint16_t c = first; c != 0 && ok_; c = u16()) out.push_back(static_cast<char>(c));
        return out;
    }
    // sz_Or_Ord: nothing, an ordinal after 0xFFFF, or a text.
    std::string name_or_ordinal(const char* const* ordinal_names) {
        const std::uint16_t first = u16();
        if (first == 0) return {};
        if (first == 0xFFFF) {
            const std::uint16_t ordinal = u16();
            // The table index is the ordinal minus 0x80, so 0x82 gives entry 2, "Static". Without
            // a table the same ordinal comes back as "#130".
            if (ordinal_names && ordinal >= 0x80 && ordinal <= 0x85) return ordinal_names[ordinal - 0x80];
            return "#" + std::to_string(ordinal);
        }
        return text(first);
    }
    // Rounds up to a multiple of 4 from the start of the template: 45 becomes 48 and 48 stays.
    // This may pass the end without clearing the flag; the next read then does so.
    void align4() { offset_ = (offset_ + 3) & ~std::size_t{3}; }
    void skip(std::size_t n) {
        offset_ += n;
        if (offset_ > bytes_.size()) ok_ = false;
    }

private:
    // A view and not a copy: the bytes are the module's mapped resource data.
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

// The order is that of the ordinals 0x80 to 0x85, because name_or_ordinal uses the difference as
// an index.
const char* const predefined_classes[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

}  // namespace

std::optional<dialog_template> load_dialog_template(UINT id) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return std::nullopt;
    const void* data = LockResource(LoadResource(instance, found));
    if (!data) return std::nullopt;
    reader in({static_cast<const std::uint8_t*>(data), SizeofResource(instance, found)});

    // An extended template opens with version 1 and the signature 0xFFFF. The || keeps the two
    // reads in that order.
    if (in.u16() != 1 || in.u16() != 0xFFFF) return std::nullopt;
    dialog_template t;
    in.u32();  // help id
    t.ex_style = in.u32();
    t.style = in.u32();
    const std::uint16_t count = in.u16();
    t.x = in.s16();
    t.y = in.s16();
    t.width = in.s16();
    t.height = in.s16();
    // Menu and class vary in length, so they have to be parsed to find where the caption starts,
    // even though their values are dropped.
    in.name_or_ordinal(nullptr);  // menu
    in.name_or_ordinal(nullptr);  // class
    t.caption = in.text(in.u16());
    // The font fields are in the template just when the style asks for them. Reading them without
    // that would shift the items that follow.
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.point_size = in.u16();
        in.u16();  // weight
        in.u8();   // italic
        in.u8();   // character set
        t.typeface = in.text(in.u16());
    }
    for (std::uint16_t i = 0; i < count && in.ok(); ++i) {
        // Items begin on a 4-byte boundary, while the texts before them can end on a 2-byte one.
        in.align4();
        dialog_item item;
        in.u32();  // help id
        item.ex_style = in.u32();
        item.style = in.u32();
        item.x = in.s16();
        item.y = in.s16();
        item.width = in.s16();
        item.height = in.s16();
        // Extended items have 32-bit ids; 0xFFFFFFFF, the usual id of static texts, becomes -1.
        item.id = static_cast<std::int32_t>(in.u32());
        item.class_name = in.name_or_ordinal(predefined_classes);
        item.text = in.name_or_ordinal(nullptr);
        // The inner read takes the byte length of the creation data, and the skip then passes over
        // that data.
        in.skip(in.u16());
        t.items.push_back(item);
    }
    // An item cut short may already be in the list, so the whole result is dropped here.
    if (!in.ok()) return std::nullopt;
    return t;
}

}  // namespace shell_test
