#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class AppContext;
class Prompter;
class QComboBox;
class QWidget;

// Fills a window's drop-downs from the choice lists. The list files are read on the context's
// workers and the drop-downs change when the items come back; a later fill of the same
// drop-down (or fetch of the same list) wins over an earlier one still on its way. A list file
// too large to read is reported through the prompter and leaves the drop-down as it was.
class ChoiceComboFiller : public QObject {
    Q_OBJECT
public:
    // How the value is applied to a drop-down.
    enum class Value {
        SetText,     // the drop-down's text becomes the value, listed or not
        SelectItem,  // the item equal to the value is selected; none when no item equals it
    };

    // window: the parent of the filler and of the messages it shows.
    ChoiceComboFiller(AppContext& context, Prompter& prompter, QWidget* window);

    // Applies the value at once, then reads the list. When the list is not empty its items
    // replace the drop-down's items (an empty or missing list leaves the items it had) and the
    // value is applied again; with SetText the drop-down keeps the text it has by then, so
    // text typed while the list was read stays.
    void fill(const QString& kind, QComboBox* target, const QString& value, Value mode);

    // Reads the list and hands its items (none for an empty or missing list) to apply on the
    // window thread, e.g. for a drop-down column of the entry grid; apply is not called when
    // the file is too large to read.
    void fetchItems(const QString& kind, std::function<void(const QStringList&)> apply);

    // True while a list read started here has not come back.
    bool isBusy() const { return m_pending > 0; }

signals:
    // Every list read started here has come back and what it gave has been applied.
    void settled();

private:
    // Reads the list on a worker; done runs on the window thread with its items, unless the
    // file is too large (then the user is told).
    void readList(const QString& kind, std::function<void(const QStringList&)> done);

    AppContext& m_context;
    Prompter& m_prompter;
    QWidget* m_window;
    // The newest read for each drop-down and for each list fetched: an older one that comes
    // back later is dropped.
    QHash<const QComboBox*, int> m_latestFill;
    QHash<QString, int> m_latestFetch;
    int m_requests = 0;
    int m_pending = 0;
};
