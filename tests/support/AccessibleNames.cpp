#include "tests/support/AccessibleNames.h"

#include <QAccessible>
#include <QWidget>

namespace velkor::test {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QStringList UnnamedControls(QWidget* root) {
    QStringList unnamed;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // A widget that hands its focus on (a combo box's inner line edit,
        // a scroll area's viewport) is read through its owner.
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy()) continue;
        // Windows of their own (a child dialog) are checked on their own.
        if (widget->window() != root->window()) continue;
        if (!widget->isWindow() && !widget->parentWidget()->isEnabled()) continue;
        if (AccessibleName(widget).trimmed().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                           widget->objectName();
    }
    return unnamed;
}

}  // namespace velkor::test
