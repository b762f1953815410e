// What the hardware view makes of the engine's device and network values.
#pragma once

#include <QString>
#include <cstdint>

#include "model/core/network_interface_type.h"

// Whole MiB, the remainder dropped, kept in 32 bits.
std::uint32_t ramMiB(std::uint64_t bytes);
// "x86_64 / 8x2400MHz".
QString architectureText(QString const& architecture, unsigned cores, std::uint64_t clockMHz);
// The icon-font glyph of the operating system: by the type's first three
// letters, and for any other system by whether the kernel text starts with
// "linux" in any case.
QChar osGlyph(QString const& osType, QString const& kernel);
// The glyph entity of a network type; empty for a type that keeps the glyph shown.
QString networkGlyphEntity(korvi::NetworkInterfaceType type);
// The flag picture's resource path; the code is lower-cased.
QString flagResource(QString const& countryCode);
