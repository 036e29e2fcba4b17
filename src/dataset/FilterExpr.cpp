/*
 * Parses a filter text into a tree once and then evaluates it for each record. The Lexer turns the
 * text into tokens. The Parser is a recursive descent with precedence from lowest to highest: or,
 * and, not, comparison, sum, product, unary, primary. It resolves field names to TField pointers
 * through the Resolver at parse time. matches walks the tree and calls the Reader for each field
 * node. A null operand makes comparisons false, and a literal is converted to the type of the
 * value it is compared with. compareFieldValues and likeMatch are also exported for use on their
 * own.
 */
#include "FilterExpr.h"

#include "Errors.h"
#include "TextOrder.h"
#include "ovClientU.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Op covers both the comparison operators and the arithmetic ones.
enum class Tok { End, Ident, Number, String, LParen, RParen, Comma, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

class Lexer {
public:
    // Reads the first token at once so peek is valid straight away; a bad first token throws from
    // the constructor.
    explicit Lexer(const QString &text) : m_text(text) { advance(); }
    const Token &peek() const { return m_tok; }
    // The reference from peek refers to m_tok, which take overwrites; callers read it before they
    // take.
    Token take()
    {
        Token t = m_tok;
        advance();
        return t;
    }
    bool isWord(const char *word) const
    {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw EDatabaseError(QStringLiteral("Λάθος μορφή στην έκφραση φίλτρου: %1").arg(why));
    }
    // Skips whitespace; at the end of the text the token stays End, so peek keeps giving End after
    // that.
    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        // Token texts share the filter text or static strings: a filter is parsed whenever a
        // rule sets one, often once per record.
        if (c == u'(' || c == u')' || c == u',') {
            m_tok.kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
            m_tok.text = c == u'(' ? QStringLiteral("(") : c == u')' ? QStringLiteral(")") : QStringLiteral(",");
            ++m_pos;
            return;
        }
        // Either quote kind opens a string, and the same kind closes it; a doubled quote stands
        // for one, so 'O''Neil' gives O'Neil.
        if (c == u'\'' || c == u'"') {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("κείμενο χωρίς κλειστό εισαγωγικό"));
                if (m_text[m_pos] == c) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            m_tok.kind = Tok::String;
            m_tok.text = s;
            return;
        }
        // Digits and dots are taken greedily, so "1.2.3" becomes one token that the parser then
        // refuses. An exponent with an optional sign may follow. A leading '.' counts only when a
        // digit follows it.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
                ++m_pos;
                if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-'))
                    ++m_pos;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
            m_tok.kind = Tok::Number;
            // The text points into m_text without copying and stays valid only while this Lexer's
            // m_text does.
            m_tok.text = QString::fromRawData(m_text.constData() + start, m_pos - start);
            return;
        }
        // A bracketed name may hold spaces or operator characters; it ends at the first ']' and
        // has no escape.
        if (c == u'[') {
            const qsizetype end = m_text.indexOf(u']', m_pos);
            if (end < 0)
                fail(QStringLiteral("λείπει το ]"));
            m_tok.kind = Tok::Ident;
            m_tok.text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                ++m_pos;
            m_tok.kind = Tok::Ident;
            m_tok.text = QString::fromRawData(m_text.constData() + start, m_pos - start);
            return;
        }
        // Two-character operators are tried before their one-character prefixes, so "<=" is not
        // read as "<" and then "=".
        static const QString ops[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                      QStringLiteral("-"),  QStringLiteral("+"),  QStringLiteral("*"),
                                      QStringLiteral("/")};
        for (const QString &op : ops) {
            if (QStringView(m_text).mid(m_pos).startsWith(op)) {
                m_tok.kind = Tok::Op;
                m_tok.text = op;
                m_pos += op.size();
                return;
            }
        }
        fail(QStringLiteral("απρόσμενος χαρακτήρας '%1'").arg(c));
    }

    QString m_text;   // token texts point into it while parsing
    qsizetype m_pos = 0;
    Token m_tok;
};

} // namespace

// Children by kind: Or and And hold any number; Compare, Like and Arith hold two; Not, Negate and
// IsNull hold one. In holds the tested value followed by its list. A Literal with a null value is
// the null keyword.
struct FilterExpression::Node {
    enum Kind { Or, And, Not, Compare, IsNull, Like, In, Field, Literal, Negate, Arith } kind;
    QString op;                 // comparison or arithmetic operator
    bool negated = false;       // is not null, not like, not in
    std::vector<std::unique_ptr<Node>> kids;
    const TField *field = nullptr;
    QVariant value;
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Leaves have no children; every other kind gets room for two.
NodePtr makeNode(Node::Kind kind)
{
    auto n = std::make_unique<Node>();
    n->kind = kind;
    if (kind != Node::Field && kind != Node::Literal)
        n->kids.reserve(2);
    return n;
}

class Parser {
public:
    Parser(const QString &text, const FilterExpression::Resolver &resolve) : m_lex(text), m_resolve(resolve) {}

    // The whole text must be consumed: "A = 1 B" fails on the leftover B.
    NodePtr parse()
    {
        NodePtr n = parseOr();
        if (m_lex.peek().kind != Tok::End)
            fail(QStringLiteral("απρόσμενο '%1'").arg(m_lex.peek().text));
        return n;
    }

private:
    [[noreturn]] static void fail(const QString &why)
    {
        throw EDatabaseError(QStringLiteral("Λάθος μορφή στην έκφραση φίλτρου: %1").arg(why));
    }
    // Nesting deeper than any real filter is refused: the parse, the evaluation and the clean-up
    // of the tree all recurse, and must not run out of stack on a hostile text. Alternatives
    // joined by "or" or "and" sit side by side in one node and cost no depth.
    static constexpr int kMaxDepth = 200;
    int m_depth = 0;
    struct Level {
        explicit Level(int &depth) : m_depth(depth)
        {
            if (++m_depth > kMaxDepth)
                fail(QStringLiteral("υπερβολικά βαθιά φωλιασμένη έκφραση"));
        }
        ~Level() { --m_depth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;
        int &m_depth;
    };

    // A depth level is taken on each entry, so every parenthesised group costs one level.
    NodePtr parseOr()
    {
        const Level level(m_depth);
        NodePtr left = parseAnd();
        // A single operand is returned as it is, with no Or node around it.
        if (!m_lex.isWord("or"))
            return left;
        NodePtr n = makeNode(Node::Or);
        n->kids.push_back(std::move(left));
        while (m_lex.isWord("or")) {
            m_lex.take();
            n->kids.push_back(parseAnd());
        }
        return n;
    }
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        if (!m_lex.isWord("and"))
            return left;
        NodePtr n = makeNode(Node::And);
        n->kids.push_back(std::move(left));
        while (m_lex.isWord("and")) {
            m_lex.take();
            n->kids.push_back(parseNot());
        }
        return n;
    }
    NodePtr parseNot()
    {
        // Each "not" costs a level, because "not not x" nests one node per word.
        if (m_lex.isWord("not")) {
            const Level level(m_depth);
            m_lex.take();
            NodePtr n = makeNode(Node::Not);
            n->kids.push_back(parseNot());
            return n;
        }
        return parseComparison();
    }
    // Only one comparison per operand: in "a = b = c" the second "=" is left over and parse fails.
    NodePtr parseComparison()
    {
        NodePtr left = parseSum();
        const Token &t = m_lex.peek();
        if (t.kind == Tok::Op && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">"
                                  || t.text == u"<=" || t.text == u">=")) {
            NodePtr n = makeNode(Node::Compare);
            n->op = m_lex.take().text;
            n->kids.push_back(std::move(left));
            n->kids.push_back(parseSum());
            return n;
        }
        if (m_lex.isWord("is")) {
            m_lex.take();
            NodePtr n = makeNode(Node::IsNull);
            if (m_lex.isWord("not")) {
                m_lex.take();
                n->negated = true;
            }
            if (!m_lex.isWord("null"))
                fail(QStringLiteral("μετά το is αναμένεται null"));
            m_lex.take();
            n->kids.push_back(std::move(left));
            return n;
        }
        // After an operand, "not" may only introduce like or in; "A not B" is refused.
        bool negated = false;
        if (m_lex.isWord("not")) {
            m_lex.take();
            negated = true;
        }
        if (m_lex.isWord("like")) {
            m_lex.take();
            NodePtr n = makeNode(Node::Like);
            n->negated = negated;
            n->kids.push_back(std::move(left));
            n->kids.push_back(parseSum());
            return n;
        }
        if (m_lex.isWord("in")) {
            m_lex.take();
            NodePtr n = makeNode(Node::In);
            n->negated = negated;
            n->kids.push_back(std::move(left));
            // The list needs at least one item, because "in ()" makes parsePrimary meet ')' and
            // fail.
            if (m_lex.take().kind != Tok::LParen)
                fail(QStringLiteral("μετά το in αναμένεται ("));
            for (;;) {
                n->kids.push_back(parseSum());
                const Token sep = m_lex.take();
                if (sep.kind == Tok::RParen)
                    break;
                if (sep.kind != Tok::Comma)
                    fail(QStringLiteral(", or ) expected"));
            }
            return n;
        }
        if (negated)
            fail(QStringLiteral("μετά το not αναμένεται like ή in"));
        return left;
    }
    // Terms associate to the left, so a-b-c becomes (a-b)-c. Each term deepens the tree, and its
    // level is held until return, so long chains count against kMaxDepth.
    NodePtr parseSum()
    {
        NodePtr left = parseProduct();
        // Each further term nests the tree one level deeper.
        std::vector<std::unique_ptr<Level>> levels;
        while (m_lex.peek().kind == Tok::Op && (m_lex.peek().text == u"+" || m_lex.peek().text == u"-")) {
            levels.push_back(std::make_unique<Level>(m_depth));
            NodePtr n = makeNode(Node::Arith);
            n->op = m_lex.take().text;
            n->kids.push_back(std::move(left));
            n->kids.push_back(parseProduct());
            left = std::move(n);
        }
        return left;
    }
    NodePtr parseProduct()
    {
        NodePtr left = parseUnary();
        std::vector<std::unique_ptr<Level>> levels;
        while (m_lex.peek().kind == Tok::Op && (m_lex.peek().text == u"*" || m_lex.peek().text == u"/")) {
            levels.push_back(std::make_unique<Level>(m_depth));
            NodePtr n = makeNode(Node::Arith);
            n->op = m_lex.take().text;
            n->kids.push_back(std::move(left));
            n->kids.push_back(parseUnary());
            left = std::move(n);
        }
        return left;
    }
    // Unary plus adds no node; each minus wraps its operand in a Negate, so "--x" is two nodes.
    NodePtr parseUnary()
    {
        if (m_lex.peek().kind == Tok::Op && (m_lex.peek().text == u"-" || m_lex.peek().text == u"+")) {
            const Level level(m_depth);
            const bool minus = m_lex.take().text == u"-";
            NodePtr inner = parseUnary();
            if (!minus)
                return inner;
            NodePtr n = makeNode(Node::Negate);
            n->kids.push_back(std::move(inner));
            return n;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary()
    {
        const Token t = m_lex.take();
        switch (t.kind) {
        case Tok::LParen: {
            NodePtr n = parseOr();
            if (m_lex.take().kind != Tok::RParen)
                fail(QStringLiteral(") expected"));
            return n;
        }
        // Integer parsing is tried first. "12" gives qint64 12, "1.5" gives 1.5 and "1e3" gives
        // 1000.0; an integer too large for qint64 also falls back to double.
        case Tok::Number: {
            NodePtr n = makeNode(Node::Literal);
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            n->value = ok ? QVariant(qint64(i)) : QVariant(t.text.toDouble(&ok));
            if (!ok)
                fail(QStringLiteral("άκυρος αριθμός '%1'").arg(t.text));
            return n;
        }
        case Tok::String: {
            NodePtr n = makeNode(Node::Literal);
            n->value = t.text;
            return n;
        }
        // The keywords null, true and false are checked before any field lookup. Otherwise the
        // resolver maps the name to a field once, here, and evaluation passes that pointer to the
        // reader.
        case Tok::Ident: {
            if (t.text.compare(u"null", Qt::CaseInsensitive) == 0)
                return makeNode(Node::Literal);
            if (t.text.compare(u"true", Qt::CaseInsensitive) == 0 || t.text.compare(u"false", Qt::CaseInsensitive) == 0) {
                NodePtr n = makeNode(Node::Literal);
                n->value = t.text.compare(u"true", Qt::CaseInsensitive) == 0;
                return n;
            }
            NodePtr n = makeNode(Node::Field);
            n->field = m_resolve(t.text);
            return n;
        }
        default:
            fail(t.kind == Tok::End ? QStringLiteral("απρόσμενο τέλος") : QStringLiteral("απρόσμενο '%1'").arg(t.text));
        }
    }

    Lexer m_lex;
    const FilterExpression::Resolver &m_resolve;
};

// Bool counts as numeric, so a boolean value compares as 0 or 1.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Double: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Brings a literal to the type of the value it is compared with.
QVariant coerceTo(const QVariant &literal, const QVariant &like)
{
    // Nulls and values that already share a type are returned unchanged.
    if (literal.isNull() || like.isNull() || literal.typeId() == like.typeId())
        return literal;
    // Text compared with a number becomes a double after commas become dots, so '3,5' gives 3.5;
    // text that does not parse stays a string and is later compared as text.
    if (isNumeric(like) && literal.typeId() == QMetaType::QString) {
        bool ok = false;
        QString s = literal.toString().trimmed();
        s.replace(u',', u'.');
        const double d = s.toDouble(&ok);
        return ok ? QVariant(d) : literal;
    }
    // The formats are tried in order and the first valid one wins; the result is marked UTC to
    // match the naive UTC date-times held in records.
    if (like.typeId() == QMetaType::QDateTime && literal.typeId() == QMetaType::QString) {
        const QString s = literal.toString().trimmed();
        for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "d/M/yyyy"}) {
            QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
            if (dt.isValid()) {
                dt.setTimeSpec(Qt::UTC);
                return dt;
            }
        }
        return literal;
    }
    // If no date format matches, the value falls through; since `like` is not a string, the
    // literal comes back unchanged.
    if (like.typeId() == QMetaType::QDate && literal.typeId() == QMetaType::QString) {
        for (const char *fmt : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
            const QDate d = QDate::fromString(literal.toString().trimmed(), QLatin1String(fmt));
            if (d.isValid())
                return d;
        }
    }
    // Anything compared with text becomes text: the literal 5 against a string value becomes "5".
    if (like.typeId() == QMetaType::QString)
        return literal.toString();
    return literal;
}

// Null passes through Negate and Arith, and division by zero gives null. "+" with a string operand
// joins the texts, so 'A'+1 gives "A1"; every other case is computed in double, so 7/2 gives 3.5.
QVariant evalValue(const Node &n, const FilterExpression::Reader &read)
{
    switch (n.kind) {
    case Node::Field:
        return read(n.field);
    case Node::Literal:
        return n.value;
    case Node::Negate: {
        const QVariant v = evalValue(*n.kids[0], read);
        if (v.isNull())
            return {};
        // Only a qint64 keeps its type when negated; every other value becomes a double.
        if (v.typeId() == QMetaType::LongLong)
            return QVariant(-v.toLongLong());
        return QVariant(-v.toDouble());
    }
    case Node::Arith: {
        const QVariant a = evalValue(*n.kids[0], read);
        const QVariant b = evalValue(*n.kids[1], read);
        if (a.isNull() || b.isNull())
            return {};
        if (n.op == u"+" && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
            return QVariant(a.toString() + b.toString());
        const double x = a.toDouble();
        const double y = b.toDouble();
        if (n.op == u"+") return x + y;
        if (n.op == u"-") return x - y;
        if (n.op == u"*") return x * y;
        return y == 0 ? QVariant() : QVariant(x / y);
    }
    default:
        return {};
    }
}

// `ci` selects case-insensitive text comparison throughout. Or and And stop at the first child
// that decides the result, going left to right.
bool evalBool(const Node &n, const FilterExpression::Reader &read, bool ci)
{
    switch (n.kind) {
    case Node::Or:
        return std::any_of(n.kids.begin(), n.kids.end(), [&](const auto &k) { return evalBool(*k, read, ci); });
    case Node::And:
        return std::all_of(n.kids.begin(), n.kids.end(), [&](const auto &k) { return evalBool(*k, read, ci); });
    case Node::Not:
        return !evalBool(*n.kids[0], read, ci);
    case Node::IsNull: {
        const QVariant v = evalValue(*n.kids[0], read);
        const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty() && false);
        return n.negated ? !null : null;
    }
    case Node::Compare: {
        QVariant a = evalValue(*n.kids[0], read);
        QVariant b = evalValue(*n.kids[1], read);
        // A null on either side makes all six operators false, including "<>": "A <> 1" leaves out
        // rows where A is null.
        if (a.isNull() || b.isNull())
            return false;
        // The literal side is converted toward the other side; when neither side is a literal, the
        // right side is converted toward the left.
        if (n.kids[0]->kind == Node::Literal)
            a = coerceTo(a, b);
        else
            b = coerceTo(b, a);
        // "Name = 'Ab*'" is a partial comparison, as in the platform's filters.
        if (n.op == u"=" || n.op == u"<>") {
            // The prefix form applies only when both sides are text and the right side is a
            // literal ending in '*'. Name = 'Ab*' matches "Abc", and "<>" negates that match.
            if (b.typeId() == QMetaType::QString && a.typeId() == QMetaType::QString) {
                const QString pattern = b.toString();
                if (pattern.endsWith(u'*') && n.kids[1]->kind == Node::Literal) {
                    const bool hit = a.toString().startsWith(pattern.chopped(1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    return n.op == u"=" ? hit : !hit;
                }
            }
        }
        const int c = compareFieldValues(a, b, ci);
        if (n.op == u"=") return c == 0;
        if (n.op == u"<>") return c != 0;
        if (n.op == u"<") return c < 0;
        if (n.op == u">") return c > 0;
        if (n.op == u"<=") return c <= 0;
        return c >= 0;
    }
    case Node::Like: {
        const QVariant a = evalValue(*n.kids[0], read);
        const QVariant b = evalValue(*n.kids[1], read);
        if (a.isNull() || b.isNull())
            return false;
        // Both sides are matched as text; a null makes both "like" and "not like" false.
        const bool hit = likeMatch(a.toString(), b.toString(), ci);
        return n.negated ? !hit : hit;
    }
    case Node::In: {
        const QVariant a = evalValue(*n.kids[0], read);
        if (a.isNull())
            return false;
        bool hit = false;
        // Each item is converted to the type of the tested value, and the search stops at the
        // first equal item. Null items never match, and a null tested value makes even "not in"
        // false.
        for (std::size_t i = 1; i < n.kids.size() && !hit; ++i) {
            const QVariant b = coerceTo(evalValue(*n.kids[i], read), a);
            hit = !b.isNull() && compareFieldValues(a, b, ci) == 0;
        }
        return n.negated ? !hit : hit;
    }
    // A bare field or literal used as a condition is true only when it is non-null and converts to
    // true, as a boolean field does.
    case Node::Field:
    case Node::Literal: {
        const QVariant v = evalValue(n, read);
        return !v.isNull() && v.toBool();
    }
    default:
        return false;
    }
}

} // namespace

// An invalid text throws EDatabaseError from the constructor, so a constructed object always has a
// root.
FilterExpression::FilterExpression(const QString &text, const Resolver &resolve)
    : m_root(Parser(text, resolve).parse())
{
}

FilterExpression::~FilterExpression() = default;

// The reader is called each time a field node is evaluated, which can be more than once for the
// same field in one call.
bool FilterExpression::matches(const Reader &read, bool caseInsensitive) const
{
    return evalBool(*m_root, read, caseInsensitive);
}

// Two qint64 values are compared directly. Other numeric pairs are compared as qint64 unless
// either is a double, in which case both are compared as double: 2 against 2.5 gives -1.
// Date-times compare by milliseconds since the epoch; dates, times and byte arrays compare by
// their own order. Any other mix, such as a QDate against a QString, falls back to compareText.
int compareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qint64 x = *static_cast<const qint64 *>(a.constData());
        const qint64 y = *static_cast<const qint64 *>(b.constData());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isNumeric(a) && isNumeric(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const qint64 x = a.toDateTime().toMSecsSinceEpoch();
        const qint64 y = b.toDateTime().toMSecsSinceEpoch();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate();
        const QDate y = b.toDate();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QTime && b.typeId() == QMetaType::QTime) {
        const QTime x = a.toTime();
        const QTime y = b.toTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return compareText(a.toString(), b.toString(), caseInsensitive);
}

// '%' matches any run of characters and '_' matches exactly one, and the whole text must match.
// Tracing "abcbd" against "a%bd": after 'a' the % is recorded; "c" fails against 'b', so the %
// absorbs one more character each time until "bd" matches at the end, giving true.
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive)
{
    // Iterative wildcard match with backtracking to the last %.
    const auto eq = [caseInsensitive](QChar x, QChar y) {
        // Characters are case-folded one at a time, so a fold that would change the length of the
        // text is not applied.
        return caseInsensitive ? x.toCaseFolded() == y.toCaseFolded() : x == y;
    };
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && eq(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Any trailing '%' characters match nothing, so "ab%" matches "ab".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}
