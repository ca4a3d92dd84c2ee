#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <QtGlobal>

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <string_view>

struct sqlite3_stmt;
class Database;
class QRecursiveMutex;

// One prepared statement of a Database, finalised when it goes. Preparing, binding, stepping,
// reading columns and finalising all run under the connection lock: the connection is opened
// without SQLite's own mutex, so this lock is what keeps threads apart. step() and the column
// readers take the lock themselves; a hot loop may hold lock() around many rows to pay for it
// once. Every value reaches SQL as a bound parameter.
class Statement {
public:
    // SQLite's storage classes, numbered in the order SQLite sorts them: NULL before numbers
    // (INTEGER and REAL compare by value), numbers before texts, texts before BLOBs.
    enum class ValueClass : quint8 { Null = 0, Number = 1, Text = 2, Blob = 3 };

    Statement() = default;
    // Prepares sql (one statement) and binds params in order: QString as UTF-8 text, integers,
    // doubles, a QByteArray as a BLOB, a null QVariant as NULL. A statement that cannot be prepared
    // or bound is not valid and reports its error code.
    Statement(Database& db, const QString& sql, const QVariantList& params = {});
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // The SQLite result code of the last failure (prepare, bind or step); 0 when none.
    int errorCode() const { return m_error; }
    // Whether an error code is a constraint's refusal (a unique key, NOT NULL, …).
    static bool isConstraintError(int code);
    bool failed() const { return m_error != 0; }

    // Steps once: true when a row is current, false at the end and on a failure (then
    // errorCode() tells which).
    bool step();
    // Steps to the end; true when it ended without a failure.
    bool run();
    // Back before the first row.
    void reset();
    // For hot loops that bind value by value: back before the first row with every value
    // unbound; then the bind calls (1-based index). False when a value cannot be bound;
    // errorCode() tells why.
    void clearBindings();
    bool bindText(int index, QStringView text);
    bool bindBlob(int index, QByteArrayView bytes);
    bool bindDouble(int index, double value);
    bool bindInteger(int index, qint64 value);
    // The row id of the last insert on the statement's connection (read under its lock).
    qint64 lastInsertId() const;
    // The rows the last insert, update or delete on the statement's connection changed.
    int changedRows() const;

    // The connection lock, for holding it over many steps.
    QRecursiveMutex* lock() const { return m_mutex; }

    int columnCount() const;
    QString columnName(int index) const;
    bool isNullAt(int index) const;
    // The storage class of a column of the current row. Read it before the column's text: a
    // column read as text afterwards reports the class it was converted to.
    ValueClass classAt(int index) const;
    // A column of the current row as stored, read at one hold of the lock: a number's value
    // (no text is made for it), or a text's or BLOB's bytes (valid until the next step).
    struct Cell {
        ValueClass valueClass = ValueClass::Null;
        double number = 0;
        std::string_view bytes;
    };
    Cell cellAt(int index) const;

    // Steps and reads rows at one hold of the connection lock, taken when it is made and given
    // back when it goes: for a loop that reads many rows, which then pays for the lock once and
    // asks each cell's storage class once. Everything the Statement's own readers say holds;
    // while it lives, no other thread uses the connection.
    class RowReader {
    public:
        explicit RowReader(Statement& statement);
        RowReader(const RowReader&) = delete;
        RowReader& operator=(const RowReader&) = delete;

        // Statement::step().
        bool step();
        // Statement::cellAt(), the storage class asked once.
        Cell cell(int index) const;
        // Statement::integerAt().
        qint64 integer(int index) const;
        // Statement::utf8At(): the column as SQLite writes it as text (a number's text).
        std::string_view utf8(int index) const;

    private:
        Statement& m_statement;
        QMutexLocker<QRecursiveMutex> m_locker;
    };
    // A number column (INTEGER or REAL); NULL and text are not numbers.
    bool isNumberAt(int index) const;
    QString textAt(int index) const;
    // The column's UTF-8 bytes, valid until the next step; empty for NULL.
    std::string_view utf8At(int index) const;
    qint64 integerAt(int index) const;
    double realAt(int index) const;

    // Finalises now.
    void finalize();

private:
    sqlite3_stmt* m_statement = nullptr;
    QRecursiveMutex* m_mutex = nullptr;
    int m_error = 0;
    bool m_hasRow = false;
    // Whether the connection keeps texts as UTF-8 (-1: not asked yet; see RowReader).
    qint8 m_textIsUtf8 = -1;
};
