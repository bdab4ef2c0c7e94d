#pragma once
// Line-oriented loader for the documents written by CXmlSave. It reads one
// element or tag per ReadNext, keeps the nesting depth by counting tag lines
// and leaves it to the document reader to recognise elements by name.
//
// A tag moves the depth only when it begins its line, so that a text cut
// short by "</", a tab or a line end cannot close the elements around it.
// The loader makes the end of input visible (AtEnd) so that a reader of a
// document cut short stops instead of waiting for its root element to close.

#include <QFile>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velkor {

// An integer element whose text is not a decimal integer.
class TXmlConversionError : public std::runtime_error {
  public:
    TXmlConversionError(const QString& element, const QString& text);
    const QString& Element() const { return element_; }
    const QString& Text() const { return text_; }
    // The English message, naming the element and its text.
    QString Message() const;

  private:
    QString element_;
    QString text_;
};

class CXmlLoad {
  public:
    // Nesting depth after the last ReadNext.
    std::int32_t Depth = 0;
    // Everything between "<" and the first ">"; a closing tag keeps its "/".
    QString ElementName;
    // The value of the element read last; empty for tags.
    QString ElementText;

    // False when the file cannot be opened (ErrorString says why).
    bool Open(const QString& path);
    // True when the first line mentions "xml".
    bool CheckHeader();
    // Reads the next element or tag and returns the new depth. At the end of
    // input it returns at once with an empty name and the depth unchanged.
    std::int32_t ReadNext();
    // True once every character of the file has been read.
    bool AtEnd();
    // Reads on to the next element or tag; true when the input ends first. A
    // document whose root closes early (a line break in a name of an older
    // file) has more behind it: that is damage, not the end.
    bool NothingFollows();
    void Close();

    bool GetString(QStringView name, QString& value) const;
    // Throw TXmlConversionError when the text is not a decimal integer.
    bool GetInt(QStringView name, std::int32_t& value) const;
    bool GetShort(QStringView name, std::int16_t& value) const;
    // Never fails on the text: a text that is no number gives 0.
    bool GetDouble(QStringView name, double& value) const;

    const QString& ErrorString() const { return error_; }

  private:
    QFile file_;
    std::vector<char16_t> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    // Nothing but blanks read since the last line end.
    bool lineStart_ = true;
    QString error_;

    bool Refill();
    // Next character, or false at the end of input.
    bool Next(char16_t& c);
};

// Decimal integer conversion of the loader: optional sign, digits, 32 bits;
// surrounding blanks are allowed. False for anything else.
bool ParseDecimalInt(QStringView text, std::int32_t& value);

}  // namespace velkor
