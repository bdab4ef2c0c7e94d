/*
 * Decides whether a password lifts a sheet's protection by recomputing the stored verifier from
 * the password and comparing the two. The salted hash takes precedence, and the legacy verifier is
 * consulted when no salted value is stored. Input that cannot be evaluated, such as a spin count
 * out of range, is reported apart from a wrong password. The functions share no state.
 */
#include "spreadsheet/SheetProtection.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <optional>

namespace velkor {

namespace {

std::optional<QCryptographicHash::Algorithm> HashAlgorithm(const QString& name) {
    const QString upper = name.toUpper();
    if (upper == u"SHA-512") return QCryptographicHash::Sha512;
    if (upper == u"SHA-384") return QCryptographicHash::Sha384;
    if (upper == u"SHA-256") return QCryptographicHash::Sha256;
    if (upper == u"SHA-1") return QCryptographicHash::Sha1;
    return std::nullopt;
}

// The byte a character counts with in the legacy verifier: its low byte,
// or its high byte when the low one is zero.
unsigned LegacyByte(QChar c) {
    const unsigned low = c.unicode() & 0xFF;
    return low ? low : unsigned(c.unicode() >> 8);
}

}  // namespace

// For "A" (0x41) the rotation by one gives 0x82, the length 1 makes it 0x83, and the constant
// turns that into "CEC8". An empty password skips the loop and gives "CE4B".
QString LegacyPasswordHash(const QString& password) {
    unsigned hash = 0;
    for (qsizetype i = 0; i < password.size(); ++i) {
        // Each character rotated left by its 1-based position within 15 bits.
        unsigned value = LegacyByte(password[i]);
        // Bit 14 re-enters at bit 0, so the order of characters counts: "AB" gives 0x18A here,
        // "BA" 0x180.
        for (qsizetype turn = 0; turn <= i; ++turn)
            value = ((value << 1) & 0x7FFF) | ((value >> 14) & 1);
        hash ^= value;
    }
    hash ^= unsigned(password.size()) & 0xFFFF;
    hash ^= 0xCE4B;
    return QStringLiteral("%1").arg(hash & 0xFFFF, 4, 16, QChar(u'0')).toUpper();
}

QByteArray SaltedPasswordHash(const QString& password, const QString& algorithm,
                              const QByteArray& salt, qint64 spinCount) {
    const auto kind = HashAlgorithm(algorithm);
    if (!kind) return {};
    QByteArray utf16;  // little-endian
    for (const QChar c : password) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QCryptographicHash hash(*kind);
    hash.addData(salt);
    hash.addData(utf16);
    QByteArray value = hash.result();
    // Each round hashes the previous digest followed by the round number, from 0, as four
    // little-endian bytes. A count of 0 or less leaves the digest of salt and password.
    for (qint64 i = 0; i < spinCount; ++i) {
        hash.reset();
        hash.addData(value);
        const quint32 iterator = qToLittleEndian(quint32(i));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&iterator), sizeof iterator));
        value = hash.result();
    }
    return value;
}

ProtectionCheck CheckSheetPassword(const TSheetProtection& protection, const QString& password,
                                   qint64 maxSpinCount) {
    if (!protection.HashValue.isEmpty()) {
        // Tested before hashing, because the time taken grows with the spin count.
        if (protection.SpinCount < 0 || protection.SpinCount > maxSpinCount)
            return ProtectionCheck::Unreadable;
        const QByteArray expected = QByteArray::fromBase64(protection.HashValue.toLatin1());
        const QByteArray computed = SaltedPasswordHash(
            password, protection.AlgorithmName,
            QByteArray::fromBase64(protection.SaltValue.toLatin1()), protection.SpinCount);
        // An unknown algorithm yields an empty digest; without this test it would equal an empty
        // stored value and count as a match.
        if (computed.isEmpty() || expected.isEmpty()) return ProtectionCheck::Unreadable;
        return computed == expected ? ProtectionCheck::Matches : ProtectionCheck::Refused;
    }
    if (!protection.LegacyHash.isEmpty()) {
        // Hex digits in either case, with or without leading zeros.
        bool ok = false;
        const uint stored = protection.LegacyHash.toUInt(&ok, 16);
        if (!ok) return ProtectionCheck::Unreadable;
        return stored == LegacyPasswordHash(password).toUInt(nullptr, 16)
                   ? ProtectionCheck::Matches
                   : ProtectionCheck::Refused;
    }
    return ProtectionCheck::Matches;
}

}  // namespace velkor
