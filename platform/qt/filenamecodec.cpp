#include "platform/filenamecodec.h"

#include <QTextCodec>

namespace {

// Byte b (0x80..0xFF) that is no part of a valid sequence reads as
// kEscapeBase + b.
constexpr ushort kEscapeBase = 0xDC00;
constexpr ushort kFirstEscape = kEscapeBase + 0x80;
constexpr ushort kLastEscape = kEscapeBase + 0xFF;

// Length of the valid UTF-8 sequence that begins at p (1 to 4): shortest
// form, no surrogate, nothing beyond U+10FFFF. 0 when the bytes there, up to
// end, are no valid sequence.
int sequenceLength(const uchar* p, const uchar* end)
{
    const uchar lead = *p;
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    uchar low = 0x80; // the range of the second byte
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0; // overlong below
        } else if (lead == 0xED) {
            high = 0x9F; // surrogates above
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i == end) {
            return 0;
        }
        const uchar next = p[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

class FileNameCodec : public QTextCodec
{
public:
    // Neither the name nor the number of UTF-8: looking that up still finds
    // the toolkit's own codec.
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 with byte escapes"); }
    int mibEnum() const override { return -106; }

protected:
    QString convertToUnicode(const char* input, int length, ConverterState*) const override
    {
        // Each call reads its bytes whole, and a sequence cut off at the end
        // is carried byte by byte: the toolkit's listing of a folder leaves
        // out every name whose reading leaves bytes over, and the bytes come
        // back the same either way.
        QString text(length, Qt::Uninitialized);
        QChar* out = text.data();
        const auto* p = reinterpret_cast<const uchar*>(input);
        const auto* const end = p + length;
        while (p < end) {
            if (*p < 0x80) {
                *out++ = QChar(ushort(*p++));
                continue;
            }
            const int size = sequenceLength(p, end);
            if (size == 0) {
                *out++ = QChar(ushort(kEscapeBase + *p++));
                continue;
            }
            uint code = *p & (0x7F >> size);
            for (int i = 1; i < size; ++i) {
                code = (code << 6) | (p[i] & 0x3F);
            }
            p += size;
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar(QChar::highSurrogate(code));
                *out++ = QChar(QChar::lowSurrogate(code));
            } else {
                *out++ = QChar(ushort(code));
            }
        }
        text.truncate(int(out - text.constData()));
        return text;
    }

    QByteArray convertFromUnicode(const QChar* input, int length,
                                  ConverterState* state) const override
    {
        const char replacement = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
        QByteArray bytes(3 * (length + 1), Qt::Uninitialized);
        auto* out = reinterpret_cast<uchar*>(bytes.data());
        const auto putCode = [&out](uint code) {
            if (code < 0x80) {
                *out++ = uchar(code);
            } else if (code < 0x800) {
                *out++ = uchar(0xC0 | (code >> 6));
                *out++ = uchar(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                *out++ = uchar(0xE0 | (code >> 12));
                *out++ = uchar(0x80 | ((code >> 6) & 0x3F));
                *out++ = uchar(0x80 | (code & 0x3F));
            } else {
                *out++ = uchar(0xF0 | (code >> 18));
                *out++ = uchar(0x80 | ((code >> 12) & 0x3F));
                *out++ = uchar(0x80 | ((code >> 6) & 0x3F));
                *out++ = uchar(0x80 | (code & 0x3F));
            }
        };
        // A high surrogate that ended the last chunk of a stream.
        ushort pendingHigh = 0;
        if (state && state->remainingChars > 0) {
            pendingHigh = ushort(state->state_data[0]);
            state->remainingChars = 0;
        }
        int invalid = 0;
        for (int i = 0; i < length; ++i) {
            const ushort unit = input[i].unicode();
            if (pendingHigh) {
                if (QChar::isLowSurrogate(unit)) {
                    putCode(QChar::surrogateToUcs4(pendingHigh, unit));
                    pendingHigh = 0;
                    continue;
                }
                *out++ = uchar(replacement);
                ++invalid;
                pendingHigh = 0;
            }
            if (!QChar::isSurrogate(unit)) {
                putCode(unit);
            } else if (QChar::isHighSurrogate(unit)) {
                pendingHigh = unit;
            } else if (unit >= kFirstEscape && unit <= kLastEscape) {
                *out++ = uchar(unit - kEscapeBase);
            } else {
                *out++ = uchar(replacement);
                ++invalid;
            }
        }
        if (pendingHigh) {
            if (state) {
                state->remainingChars = 1;
                state->state_data[0] = pendingHigh;
            } else {
                *out++ = uchar(replacement);
                ++invalid;
            }
        }
        if (state) {
            state->invalidChars += invalid;
        }
        bytes.truncate(int(out - reinterpret_cast<uchar*>(bytes.data())));
        return bytes;
    }
};

} // namespace

void platformUseFileNameCodec()
{
    // The toolkit owns every codec made and deletes it at the end.
    static QTextCodec* const codec = new FileNameCodec;
    QTextCodec::setCodecForLocale(codec);
}
