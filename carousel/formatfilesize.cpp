/*
 * Formats a byte count with binary units: whole bytes below 1024, otherwise KB, MB or GB with two
 * decimals.
 */
#include "carousel/formatfilesize.h"

QString formatFileSize(qint64 size)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * 1024;
    constexpr qint64 kGiga = kMega * 1024;
    // Single precision, as the strip has always shown it: 1024³ − 1 bytes
    // reads 1024.00MB.
    const float value = float(double(size));
    if (size < kKilo) {
        return QStringLiteral("%1Byte").arg(size);
    }
    if (size < kMega) {
        return QStringLiteral("%1KB").arg(double(value * (1.0f / 1024)), 0, 'f', 2);
    }
    if (size < kGiga) {
        return QStringLiteral("%1MB").arg(double(value * (1.0f / (1024 * 1024))), 0, 'f', 2);
    }
    // Anything from 1024³ bytes up shows as GB, since there is no larger unit; 2415919104 bytes
    // gives 2.25GB.
    return QStringLiteral("%1GB").arg(double(value * (1.0f / (1024 * 1024 * 1024))), 0, 'f', 2);
}
