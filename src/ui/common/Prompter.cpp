#include "ui/common/Prompter.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

namespace {

// Room the title bar takes beside its text: the window icon and the close button, with margins.
constexpr int kTitleBarRoom = 150;

}  // namespace

int MessageBoxPrompter::minimumWidthForTitle(const QString& title, const QFont& font) {
    // Title bars use a font at least as large as the box's own; a little more room for a
    // bolder one.
    return QFontMetrics(font).horizontalAdvance(title) * 5 / 4 + kTitleBarRoom;
}

namespace {

QMessageBox::Icon boxIconOf(Prompter::Icon icon) {
    switch (icon) {
        case Prompter::Icon::None:
            return QMessageBox::NoIcon;
        case Prompter::Icon::Information:
            return QMessageBox::Information;
        case Prompter::Icon::Warning:
            return QMessageBox::Warning;
        case Prompter::Icon::Error:
            return QMessageBox::Critical;
        case Prompter::Icon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box of the icon, title and text; no buttons yet.
void setUp(QMessageBox& box, Prompter::Icon icon, const QString& title, const QString& text) {
    box.setIcon(boxIconOf(icon));
    box.setWindowTitle(title);
    // Texts carry Windows line breaks; a label shows "\n".
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    // A message box is as wide as its text, so a short text would cut the title ("O…：").
    // The box sizes itself from its layout, so the title's width goes in as a spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(MessageBoxPrompter::minimumWidthForTitle(title, box.font()),
                                      0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

QMessageBox::StandardButton MessageBoxPrompter::prompt(QWidget* parent, Icon icon,
                                                       const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons) {
    QMessageBox box(parent);
    box.setStandardButtons(buttons);
    setUp(box, icon, title, text);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int MessageBoxPrompter::choose(QWidget* parent, Icon icon, const QString& title,
                               const QString& text, const QStringList& captions) {
    QMessageBox box(parent);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const bool last = i == captions.size() - 1;
        buttons << box.addButton(captions.at(i),
                                 last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!buttons.isEmpty()) {
        // The cancel is the default too: Enter never chooses what cannot be taken back.
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.last()));
        box.setEscapeButton(buttons.last());
    }
    setUp(box, icon, title, text);
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return static_cast<int>(chosen >= 0 ? chosen : captions.size() - 1);
}

QString MessageBoxPrompter::openFile(QWidget* parent, const QString& title,
                                     const QStringList& filters) {
    return QFileDialog::getOpenFileName(parent, title, QString(),
                                        filters.join(QStringLiteral(";;")));
}

QString MessageBoxPrompter::saveFile(QWidget* parent, const SaveRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty()) {
        dialog.selectNameFilter(request.filters.first());
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.initialPath.isEmpty()) {
        const QFileInfo initial(request.initialPath);
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString path = dialog.selectedFiles().first();
    // The folder of the chosen path must exist.
    return QFileInfo(path).absoluteDir().exists() ? path : QString();
}

QString MessageBoxPrompter::folder(QWidget* parent, const QString& title, const QString& startDir) {
    return QFileDialog::getExistingDirectory(parent, title, startDir, QFileDialog::ShowDirsOnly);
}

std::optional<QFont> MessageBoxPrompter::font(QWidget* parent, const QFont& current,
                                              const QString& title) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, parent, title);
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<QColor> MessageBoxPrompter::colour(QWidget* parent, const QColor& current,
                                                 const QString& title) {
    const QColor chosen = QColorDialog::getColor(current, parent, title);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

std::optional<QString> MessageBoxPrompter::password(QWidget* parent, const QString& title,
                                                    const QString& label) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

void MessageBoxPrompter::openPath(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
