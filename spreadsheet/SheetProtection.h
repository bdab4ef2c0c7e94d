#pragma once
// Whether a password lifts a sheet's protection, in the two forms a workbook
// keeps it: the legacy 16-bit verifier (four hex digits) and a salted hash
// repeated spinCount times. The password is only compared, never kept.

#include <QByteArray>
#include <QString>

namespace velkor {

struct TSheetProtection {
    QString LegacyHash = {};  // "password": four hex digits
    QString AlgorithmName = {};
    QString HashValue = {};  // base64
    QString SaltValue = {};  // base64
    qint64 SpinCount = 0;
};

// The legacy verifier of a password, as four upper-case hex digits.
QString LegacyPasswordHash(const QString& password);
// The salted hash of the algorithm ("SHA-512", "SHA-256", "SHA-384",
// "SHA-1"); empty for an algorithm that is not known.
QByteArray SaltedPasswordHash(const QString& password, const QString& algorithm,
                              const QByteArray& salt, qint64 spinCount);

enum class ProtectionCheck { Matches, Refused, Unreadable };
// A protection without any verifier is lifted by any password; spin counts
// above maxSpinCount are Unreadable rather than computed for minutes.
ProtectionCheck CheckSheetPassword(const TSheetProtection& protection, const QString& password,
                                   qint64 maxSpinCount);

}  // namespace velkor
