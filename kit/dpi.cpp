// kit dpi: the per-monitor calls looked up at run time, since Windows 7 has none.
#include "kit/dpi.h"

namespace kit {

namespace {

template <typename Call>
Call user32_call(const char* name) noexcept {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

UINT screen_dpi() noexcept {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : base_dpi;
}

}  // namespace

UINT dpi_of(HWND window) noexcept {
    using dpi_for_window = UINT(WINAPI*)(HWND);
    if (window) {
        if (const auto call = user32_call<dpi_for_window>("GetDpiForWindow")) {
            if (const UINT dpi = call(window)) return dpi;
        }
    }
    return screen_dpi();
}

font_handle message_font(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using parameters_for_dpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    if (const auto call = user32_call<parameters_for_dpi>("SystemParametersInfoForDpi")) {
        if (call(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return font_handle(CreateFontIndirectW(&metrics.lfMessageFont));
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
    // The system's metrics are for the screen's DPI.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(screen_dpi()));
    return font_handle(CreateFontIndirectW(&metrics.lfMessageFont));
}

}  // namespace kit
