// passphrase_dialog: the window's part in unlocking a LUKS volume: a modal
// dialog that names the disk, the partition and the LUKS version, takes the
// passphrase in a masked field ("Show characters" unmasks it), and tries it
// on a worker thread while the dialog keeps painting (Argon2 may take
// seconds). A wrong passphrase says so and asks again; Cancel leaves the
// volume locked.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "disk/luks/luks_unlocker.h"
#include "disk/luks/secure_bytes.h"
#include "kit/dialog.h"

class passphrase_dialog final : public kit::dialog {
public:
    explicit passphrase_dialog(const luks_unlock_request& request);
    ~passphrase_dialog() override;

    // The volume key once a passphrase opened it; none after Cancel.
    std::optional<secure_bytes> run(HWND owner);

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    void make_controls();
    void start_check();
    void check_done();
    void set_working(bool working);

    const luks_unlock_request& request_;
    std::vector<WORD> template_;
    std::thread worker_;
    secure_bytes typed_;
    std::optional<secure_bytes> key_;
    bool failed_ = false;
    HFONT font_ = nullptr;
};

// An unlocker that asks with the dialog over owner (none: the desktop).
luks_unlocker window_unlocker(HWND owner);
