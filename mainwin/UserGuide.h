#pragma once
// Help > User guide (F1): the day's flow from the valve database to the
// handover report, with the keys, in the interface language. The guides are
// HTML compiled into the program (data/help), shown without a browser. Keys
// are written "{key:Ctrl+S}" in them and shown as the menus show them.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QTextBrowser;

namespace velkor {

// The guide's resource for a language's catalog file ("messages_cz.txt" gives
// ":/help/guide_cs.html"); English for a language without a guide.
QString GuideResourceOf(const QString& catalogFile);
// The guide of the interface language now.
QString CurrentGuideResource();
// A guide as written, keys still as "{key:...}"; empty when there is none.
QString RawGuide(const QString& resource);
// The keys a guide names, as written ("Ctrl+Shift+S"), each once.
QStringList GuideKeys(const QString& rawGuide);
// The guide as shown: each key in the words the menus use.
QString GuideHtml(const QString& rawGuide);

struct TGuideSection {
    QString Anchor;
    QString Title;
};
// The guide's chapters (its h2 headings with their anchors), in order.
QList<TGuideSection> GuideSections(const QString& html);

class TUserGuideF : public QDialog {
    Q_OBJECT

  public:
    explicit TUserGuideF(QWidget* parent = nullptr);

    // Shows the guide of the interface language, from its first chapter;
    // called when the window is made and when the language changes.
    void ApplyLanguage();
    const QString& Resource() const { return resource_; }

    QListWidget* Contents;
    QTextBrowser* Text;

  private:
    QString resource_;
};

}  // namespace velkor
