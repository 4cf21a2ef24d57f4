/*
 * Answers, from a table built at compile time, what a GPT type GUID is called and whether its
 * partition may hold ext2. The GUIDs are written as text and turned into on-disk bytes while
 * compiling, so a type taken from a partition entry is compared as it stands, with no conversion
 * at run time. The use lookup goes through the row lookup and adds its own answers for the empty
 * type and for types without a row. The table is constant with static storage, so the pointers and
 * spans handed out last as long as the program and lookups need no lock.
 */
#include "disk/gpt_partition_types.h"

#include <algorithm>

namespace {

// Digits come before letters in ASCII, so one comparison picks the branch. Setting bit 0x20 folds
// upper case to lower: 'F' (0x46) becomes 'f' (0x66), and 102 - 97 + 10 gives 15. Nothing is
// rejected, so callers must pass hex digits; a '-' would come out as 253.
constexpr std::uint8_t hex_value(char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

// The index is that of the high digit. The shift binds tighter than the |, so "C6" gives 0xC0 |
// 0x06 = 0xC6.
constexpr std::uint8_t hex_byte(const char* text, int at) {
    return static_cast<std::uint8_t>(hex_value(text[at]) << 4 | hex_value(text[at + 1]));
}

// From the form GUIDs are written in, "0FC63DAF-8483-4772-8E79-3D69D8477DE4",
// to the on-disk order: the first three groups little-endian.
constexpr gpt_guid guid_from_text(const char (&text)[37]) {
    // Where the two digits of each output byte start in the text. Descending indexes reverse the
    // first three groups, the last two run forwards, and the dashes at 8, 13, 18 and 23 are
    // stepped over. The example above becomes AF 3D C6 0F 83 84 72 47 8E 79 3D 69 D8 47 7D E4.
    constexpr int at[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    gpt_guid guid{};
    // The parameter takes exactly 37 characters, terminator included, so the last digit read, at
    // 35, is inside the text and a literal of another length does not compile.
    for (int i = 0; i < 16; ++i) guid[static_cast<std::size_t>(i)] = hex_byte(text, at[i]);
    return guid;
}

// Checks the conversion against constants that do not come from this table: a slip in the index
// list or the digit order stops the build instead of making lookups miss.
static_assert(guid_from_text("0FC63DAF-8483-4772-8E79-3D69D8477DE4") == linux_filesystem_data_type);
static_assert(guid_from_text("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7") == microsoft_basic_data_type);

// Names as util-linux gives them.
constexpr gpt_partition_type types[] = {
    {guid_from_text("0FC63DAF-8483-4772-8E79-3D69D8477DE4"), "Linux filesystem", gpt_type_use::linux_data},
    {guid_from_text("3B8F8425-20E0-4F3B-907F-1A25A76F98E8"), "Linux server data", gpt_type_use::linux_data},
    {guid_from_text("44479540-F297-41B2-9AF7-D131D5F0458A"), "Linux root (x86)", gpt_type_use::linux_data},
    {guid_from_text("4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709"), "Linux root (x86-64)", gpt_type_use::linux_data},
    {guid_from_text("6523F8AE-3EB1-4E2A-A05A-18B695AE656F"), "Linux root (Alpha)", gpt_type_use::linux_data},
    {guid_from_text("D27F46ED-2919-4CB8-BD25-9531F3C16534"), "Linux root (ARC)", gpt_type_use::linux_data},
    {guid_from_text("69DAD710-2CE4-4E3C-B16C-21A1D49ABED3"), "Linux root (ARM)", gpt_type_use::linux_data},
    {guid_from_text("B921B045-1DF0-41C3-AF44-4C6F280D3FAE"), "Linux root (ARM-64)", gpt_type_use::linux_data},
    {guid_from_text("993D8D3D-F80E-4225-855A-9DAF8ED7EA97"), "Linux root (IA-64)", gpt_type_use::linux_data},
    {guid_from_text("77055800-792C-4F94-B39A-98C91B762BB6"), "Linux root (LoongArch-64)", gpt_type_use::linux_data},
    {guid_from_text("37C58C8A-D913-4156-A25F-48B1B64E07F0"), "Linux root (MIPS-32 LE)", gpt_type_use::linux_data},
    {guid_from_text("700BDA43-7A34-4507-B179-EEB93D7A7CA3"), "Linux root (MIPS-64 LE)", gpt_type_use::linux_data},
    {guid_from_text("1DE3F1EF-FA98-47B5-8DCD-4A860A654D78"), "Linux root (PPC)", gpt_type_use::linux_data},
    {guid_from_text("912ADE1D-A839-4913-8964-A10EEE08FBD2"), "Linux root (PPC64)", gpt_type_use::linux_data},
    {guid_from_text("C31C45E6-3F39-412E-80FB-4809C4980599"), "Linux root (PPC64LE)", gpt_type_use::linux_data},
    {guid_from_text("60D5A7FE-8E7D-435C-B714-3DD8162144E1"), "Linux root (RISC-V-32)", gpt_type_use::linux_data},
    {guid_from_text("72EC70A6-CF74-40E6-BD49-4BDA08E8F224"), "Linux root (RISC-V-64)", gpt_type_use::linux_data},
    {guid_from_text("08A7ACEA-624C-4A20-91E8-6E0FA67D23F9"), "Linux root (S390)", gpt_type_use::linux_data},
    {guid_from_text("5EEAD9A9-FE09-4A1E-A1D7-520D00531306"), "Linux root (S390X)", gpt_type_use::linux_data},
    {guid_from_text("C50CDD70-3862-4CC3-90E1-809A8C93EE2C"), "Linux root (TILE-Gx)", gpt_type_use::linux_data},
    {guid_from_text("8DA63339-0007-60C0-C436-083AC8230908"), "Linux reserved", gpt_type_use::linux_data},
    {guid_from_text("933AC7E1-2EB4-4F13-B844-0E14E2AEF915"), "Linux home", gpt_type_use::linux_data},
    {guid_from_text("4D21B016-B534-45C2-A9FB-5C16E091FD2D"), "Linux variable data", gpt_type_use::linux_data},
    {guid_from_text("7EC6F557-3BC5-4ACA-B293-16EF5DF639D1"), "Linux temporary data", gpt_type_use::linux_data},
    {guid_from_text("75250D76-8CC6-458E-BD66-BD47CC81A812"), "Linux /usr (x86)", gpt_type_use::linux_data},
    {guid_from_text("8484680C-9521-48C6-9C11-B0720656F69E"), "Linux /usr (x86-64)", gpt_type_use::linux_data},
    {guid_from_text("E18CF08C-33EC-4C0D-8246-C6C6FB3DA024"), "Linux /usr (Alpha)", gpt_type_use::linux_data},
    {guid_from_text("7978A683-6316-4922-BBEE-38BFF5A2FECC"), "Linux /usr (ARC)", gpt_type_use::linux_data},
    {guid_from_text("7D0359A3-02B3-4F0A-865C-654403E70625"), "Linux /usr (ARM)", gpt_type_use::linux_data},
    {guid_from_text("B0E01050-EE5F-4390-949A-9101B17104E9"), "Linux /usr (ARM-64)", gpt_type_use::linux_data},
    {guid_from_text("4301D2A6-4E3B-4B2A-BB94-9E0B2C4225EA"), "Linux /usr (IA-64)", gpt_type_use::linux_data},
    {guid_from_text("E611C702-575C-4CBE-9A46-434FA0BF7E3F"), "Linux /usr (LoongArch-64)", gpt_type_use::linux_data},
    {guid_from_text("0F4868E9-9952-4706-979F-3ED3A473E947"), "Linux /usr (MIPS-32 LE)", gpt_type_use::linux_data},
    {guid_from_text("C97C1F32-BA06-40B4-9F22-236061B08AA8"), "Linux /usr (MIPS-64 LE)", gpt_type_use::linux_data},
    {guid_from_text("7D14FEC5-CC71-415D-9D6C-06BF0B3C3EAF"), "Linux /usr (PPC)", gpt_type_use::linux_data},
    {guid_from_text("2C9739E2-F068-46B3-9FD0-01C5A9AFBCCA"), "Linux /usr (PPC64)", gpt_type_use::linux_data},
    {guid_from_text("15BB03AF-77E7-4D4A-B12B-C0D084F7491C"), "Linux /usr (PPC64LE)", gpt_type_use::linux_data},
    {guid_from_text("B933FB22-5C3F-4F91-AF90-E2BB0FA50702"), "Linux /usr (RISC-V-32)", gpt_type_use::linux_data},
    {guid_from_text("BEAEC34B-8442-439B-A40B-984381ED097D"), "Linux /usr (RISC-V-64)", gpt_type_use::linux_data},
    {guid_from_text("CD0F869B-D0FB-4CA0-B141-9EA87CC78D66"), "Linux /usr (S390)", gpt_type_use::linux_data},
    {guid_from_text("8A4F5770-50AA-4ED3-874A-99B710DB6FEA"), "Linux /usr (S390X)", gpt_type_use::linux_data},
    {guid_from_text("55497029-C7C1-44CC-AA39-815ED1558630"), "Linux /usr (TILE-Gx)", gpt_type_use::linux_data},
    {guid_from_text("BC13C2FF-59E6-4262-A352-B275FD6F7172"), "Linux extended boot", gpt_type_use::linux_data},
    {guid_from_text("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7"), "Microsoft basic data", gpt_type_use::if_ext2_magic},
    {guid_from_text("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F"), "Linux swap", gpt_type_use::never},
    {guid_from_text("E6D6D379-F507-44C2-A23C-238F2A3DF928"), "Linux LVM", gpt_type_use::never},
    {guid_from_text("A19D880F-05FC-4D3B-A006-743F0F84911E"), "Linux RAID", gpt_type_use::never},
    {guid_from_text("CA7D7CCB-63ED-4C53-861C-1742536059CC"), "Linux LUKS", gpt_type_use::never},
    {guid_from_text("7FFEC5C9-2D00-49B7-8941-3EA10A5586B7"), "Linux dm-crypt", gpt_type_use::never},
};

}  // namespace

std::span<const gpt_partition_type> gpt_partition_types() noexcept { return types; }

// A linear search in which the first match wins, so a GUID belongs in one row. The row stays the
// table's property; callers must not free it.
const gpt_partition_type* find_gpt_type(const gpt_guid& type) noexcept {
    const auto* row =
        std::find_if(std::begin(types), std::end(types), [&](const gpt_partition_type& t) { return t.guid == type; });
    return row == std::end(types) ? nullptr : row;
}

gpt_type_use use_of_gpt_type(const gpt_guid& type) noexcept {
    // Has to come before the lookup: the empty type, which marks an unused GPT entry, has no row
    // and would otherwise fall through to if_ext2_magic.
    if (type == gpt_guid{}) return gpt_type_use::never;
    const gpt_partition_type* row = find_gpt_type(type);
    // No disk is read here. On if_ext2_magic the caller still has to look for the superblock.
    return row ? row->use : gpt_type_use::if_ext2_magic;
}
