// CButtonTable: columns and visible rows, data rows and their cells, selection, scrolling,
// drawing, mouse fields and clicks.
#include "net/button_table.h"

#include <cstring>

namespace {

// Keeps a list's data rows apart from a fixed grid of text buttons and copies the part in view
// onto the buttons. Visible row r shows data row m_scrollOffset + r; captions and pressed states
// are derived from that sum, so a change of offset must be followed by UpdateCaptions. Position
// and visible rows are set before columns are added, since a button gets its place when it is
// created. Clicks come back as field ids that name the table, visible row and column.
constexpr int32_t kDefaultFont = -1;

struct SessionColumn {
    const char* header;
    int32_t width;
    uint8_t centred;
};
// With gaps of 2 from x 68 the columns start at 68, 120, 172, 202, 818 and 900, and the last one
// ends at 980.
constexpr SessionColumn kSessionColumns[] = {
    {"Ping", 50, 1}, {"Join", 50, 1}, {"#", 28, 0}, {"Game Session", 614, 0}, {"Players", 80, 1}, {"Status", 80, 1},
};
constexpr int32_t kSessionListX = 68, kSessionListY = 288;

}  // namespace

// Counts up with each table constructed and is not wound back by the destructor, so a new table
// does not take over the field ids of an old one.
int32_t CButtonTable::s_nextTableId = kButtonTableFirstId;

CButtonTable::CButtonTable() : m_tableId(s_nextTableId++) {}

CButtonTable::~CButtonTable() { RemoveAll(); }

void CButtonTable::Build() {}

void CButtonTable::Fill() {}

void CButtonTable::OnCellClicked(int32_t, int32_t, int32_t) {}

void CButtonTable::SetupSessionColumns(int32_t visibleRows) {
    // RemoveAll leaves the scroll offset and selected row alone; the Clear at the end resets them.
    // The visible rows must exist before the loop, as AddColumn makes one button in each.
    RemoveAll();
    SetPos(kSessionListX, kSessionListY);
    SetVisibleRowCount(visibleRows);
    for (const SessionColumn& column : kSessionColumns)
        AddColumn(column.header, column.width, column.centred, kDefaultFont);
    RefreshSelection();
    Clear();
}

void CButtonTable::SetupSessionList() { SetupSessionColumns(kButtonTableSessionRows); }

void CButtonTable::SetupSessionListTall() { SetupSessionColumns(kButtonTableSessionRowsTall); }

void CButtonTable::RemoveAll() {
    m_columns.clear();
    m_rows.clear();
}

// Table 171, visible row 3, column 2 gives 0x00AB0302. The row and column bytes hold 0 to 255, so
// larger indexes would repeat earlier ids.
int32_t CButtonTable::CellFieldId(int32_t visibleRow, int32_t column) const {
    return static_cast<int32_t>((static_cast<uint32_t>(m_tableId) << 16) |
                                ((static_cast<uint32_t>(visibleRow) & 0xFF) << 8) |
                                (static_cast<uint32_t>(column) & 0xFF));
}

// Passing the current column count gives the x where the next column will start, which is how
// AddColumn uses it.
int32_t CButtonTable::ColumnX(int32_t column) const {
    int32_t x = m_x;
    for (int32_t c = 0; c < column && c < GetColumnCount(); ++c) x += m_columns[c].width + m_columnGap;
    return x;
}

// Appends at the end of the row, so a row's columns must be added from left to right for the
// button's index to equal its column. The place is fixed here: with m_y 288, visible row 3 sits at
// 288 + 26 * 3 = 366.
void CButtonTable::AddCellButton(int32_t visibleRow, int32_t column, int32_t x, int32_t font) {
    const ButtonTableColumn& col = m_columns[column];
    const CZRButton fresh;
    std::vector<CZRButton>& row = m_rows[visibleRow];
    row.push_back(fresh);
    CZRButton& cell = row.back();
    cell.SetType(kZRButtonText);
    if (font != kDefaultFont) cell.SetFont(font);
    cell.SetPos(x, m_y + kButtonTableRowPitch * visibleRow);
    cell.SetSize(col.width, kButtonTableCellHeight);
    cell.SetCentred(col.centred, col.width / 2);
    cell.SetFieldId(CellFieldId(visibleRow, column));
}

void CButtonTable::AddColumn(const char* header, int32_t width, uint8_t centred, int32_t font) {
    const int32_t x = ColumnX(GetColumnCount());
    // Taken before the push, while column 0 still tells how many data rows there are.
    const int32_t dataRows = GetRowCount();
    ButtonTableColumn column;
    column.header = header ? header : "";
    column.width = width;
    column.centred = centred;
    m_columns.push_back(std::move(column));
    // Every column must hold as many cells as column 0, because the range checks elsewhere compare
    // a row only with column 0's length.
    if (m_columns.size() > 1) m_columns.back().cells.resize(static_cast<size_t>(dataRows));
    const int32_t index = GetColumnCount() - 1;
    for (int32_t r = 0; r < GetVisibleRowCount(); ++r) AddCellButton(r, index, x, font);
}

void CButtonTable::SetVisibleRowCount(int32_t rows) {
    if (rows < 0) rows = 0;
    // When the count shrinks, the resize drops the surplus rows and the loop does not run. Rows
    // that are added start without captions until UpdateCaptions or a cell change fills them.
    const int32_t old = GetVisibleRowCount();
    m_rows.resize(static_cast<size_t>(rows));
    for (int32_t r = old; r < rows; ++r) {
        for (int32_t c = 0; c < GetColumnCount(); ++c) {
            // A new row's cells take the font of the column's first row.
            const int32_t font = old > 0 ? m_rows[0][c].GetFont() : kDefaultFont;
            AddCellButton(r, c, ColumnX(c), font);
        }
    }
}

void CButtonTable::SetPos(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
}

int32_t CButtonTable::GetRowCount() const {
    return m_columns.empty() ? 0 : static_cast<int32_t>(m_columns[0].cells.size());
}

int32_t CButtonTable::AddRow(const char* text, int32_t value) {
    if (m_columns.empty()) return -1;
    const int32_t row = GetRowCount();
    m_columns[0].cells.push_back({text ? text : "", value});
    // The other columns grow along with column 0, which keeps all columns the same length.
    for (size_t c = 1; c < m_columns.size(); ++c) m_columns[c].cells.push_back({});
    SetVisibleCaption(row, 0, m_columns[0].cells.back().text.c_str());
    return row;
}

void CButtonTable::SetCell(int32_t row, int32_t column, const char* text, int32_t value) {
    if (column < 0 || column >= GetColumnCount() || row < 0 || row >= GetRowCount()) return;
    ButtonTableCell& cell = m_columns[column].cells[row];
    cell.text = text ? text : "";
    cell.value = value;
    SetVisibleCaption(row, column, cell.text.c_str());
}

// The pointer is into the cell's own string and holds only until that cell is changed or removed.
const char* CButtonTable::GetCellText(int32_t row, int32_t column) const {
    if (column < 0 || column >= GetColumnCount() || row < 0 || row >= GetRowCount()) return nullptr;
    return m_columns[column].cells[row].text.c_str();
}

int32_t CButtonTable::GetCellValue(int32_t row, int32_t column) const {
    if (column < 0 || column >= GetColumnCount() || row < 0 || row >= GetRowCount()) return 0;
    return m_columns[column].cells[row].value;
}

void CButtonTable::SetVisibleCaption(int32_t row, int32_t column, const char* text) {
    // With offset 5 and 12 visible rows, data rows 5 to 16 are in view, and row 7 is shown by
    // visible row 2.
    if (row < m_scrollOffset || row >= m_scrollOffset + GetVisibleRowCount()) return;
    if (CZRButton* cell = GetCellButton(row - m_scrollOffset, column)) cell->SetCaption(text);
}

int32_t CButtonTable::FindRow(int32_t column, const char* text) const {
    if (!text || column < 0 || column >= GetColumnCount()) return -1;
    const std::vector<ButtonTableCell>& cells = m_columns[column].cells;
    const size_t length = std::strlen(text);
    for (size_t r = 0; r < cells.size(); ++r)
        if (cells[r].text.size() == length && std::memcmp(cells[r].text.data(), text, length) == 0)
            return static_cast<int32_t>(r);
    return -1;
}

void CButtonTable::SelectRow(int32_t row) {
    if (row < 0 || row >= GetRowCount()) return;
    m_selectedRow = row;
    RefreshSelection();
}

// A text that is not found gives -1, which SelectRow ignores, so the old selection stays.
void CButtonTable::SelectRowByText(int32_t column, const char* text) { SelectRow(FindRow(column, text)); }

// The remembered selection key survives, so a caller can save the selection, clear and refill the
// table, then restore it.
void CButtonTable::Clear() {
    for (ButtonTableColumn& column : m_columns) column.cells.clear();
    m_selectedRow = -1;
    m_scrollOffset = 0;
    for (std::vector<CZRButton>& row : m_rows) {
        for (CZRButton& cell : row) {
            cell.SetCaption("");
            cell.SetState(kZRButtonNormal);
        }
    }
}

void CButtonTable::SaveSelection(int32_t column) {
    const char* text = GetCellText(m_selectedRow, column);
    m_selectionKey = text ? text : "";
}

void CButtonTable::RestoreSelection(int32_t column) {
    const int32_t rows = GetRowCount(), visible = GetVisibleRowCount();
    // With 20 rows, 12 visible and offset 15 only 5 rows would show, so the offset becomes 8 and
    // rows 8 to 19 fill the page.
    if (rows - m_scrollOffset < visible) m_scrollOffset = rows <= visible ? 0 : rows - visible;
    if (!m_selectionKey.empty()) SelectRowByText(column, m_selectionKey.c_str());
}

void CButtonTable::RefreshSelection() {
    for (int32_t r = 0; r < GetVisibleRowCount(); ++r) {
        // The offset does not go below 0, so a selected row of -1 matches no visible row.
        const int32_t state = m_scrollOffset + r == m_selectedRow ? kZRButtonPressed : kZRButtonNormal;
        for (CZRButton& cell : m_rows[r]) cell.SetState(state);
    }
}

void CButtonTable::UpdateCaptions() {
    for (int32_t r = 0; r < GetVisibleRowCount(); ++r) {
        for (int32_t c = 0; c < static_cast<int32_t>(m_rows[r].size()); ++c) {
            const char* text = GetCellText(m_scrollOffset + r, c);
            // Rows past the end of the data are blanked, otherwise they would keep the captions of
            // what they showed before.
            m_rows[r][c].SetCaption(text ? text : "");
        }
    }
    RefreshSelection();
}

bool CButtonTable::ScrollDown() {
    // Stops once the last data row is in view: 13 rows with 12 visible can scroll once, to offset
    // 1.
    if (GetRowCount() - m_scrollOffset <= GetVisibleRowCount()) return false;
    ++m_scrollOffset;
    UpdateCaptions();
    return true;
}

bool CButtonTable::ScrollUp() {
    if (m_scrollOffset <= 0) return false;
    --m_scrollOffset;
    UpdateCaptions();
    return true;
}

void CButtonTable::Draw() {
    for (std::vector<CZRButton>& row : m_rows)
        for (CZRButton& cell : row) cell.Draw();
}

int32_t CButtonTable::AddMouseFields(int32_t n, int32_t dx, int32_t dy) {
    for (std::vector<CZRButton>& row : m_rows)
        for (CZRButton& cell : row) n = cell.AddMouseFieldAt(n, dx, dy);
    return n;
}

bool CButtonTable::HandleClick(int32_t fieldId) {
    // The upper 16 bits name the table, so a page can offer the same click to several tables in
    // turn.
    if (static_cast<int32_t>(static_cast<uint32_t>(fieldId) >> 16) != m_tableId) return false;
    const int32_t clicked = (fieldId >> 8) & 0xFF;
    for (int32_t i = 0; i < GetVisibleRowCount(); ++i) {
        // Only a visible row backed by data can be selected; with offset 5, a click on visible row
        // 3 selects data row 8.
        if (i == clicked && !m_columns.empty() && m_scrollOffset + i < GetRowCount()) {
            m_selectedRow = m_scrollOffset + i;
            // Read through the checked getters: a handler may rebuild the table's data.
            for (int32_t c = 0; c < static_cast<int32_t>(m_rows[i].size()); ++c) {
                m_rows[i][c].SetState(kZRButtonPressed);
                OnCellClicked(i, c, GetCellValue(m_selectedRow, c));
                // The handler may have cut the number of visible rows, and the loop condition
                // would then index a row that is gone.
                if (i >= GetVisibleRowCount()) return true;
            }
        } else {
            for (CZRButton& cell : m_rows[i]) cell.SetState(kZRButtonNormal);
        }
    }
    return true;
}

const ButtonTableColumn* CButtonTable::GetColumn(int32_t column) const {
    if (column < 0 || column >= GetColumnCount()) return nullptr;
    return &m_columns[column];
}

CZRButton* CButtonTable::GetCellButton(int32_t visibleRow, int32_t column) {
    if (visibleRow < 0 || visibleRow >= GetVisibleRowCount()) return nullptr;
    if (column < 0 || column >= static_cast<int32_t>(m_rows[visibleRow].size())) return nullptr;
    return &m_rows[visibleRow][column];
}

const CZRButton* CButtonTable::GetCellButton(int32_t visibleRow, int32_t column) const {
    // The cast only shares the range checks; the other overload changes nothing in the table.
    return const_cast<CButtonTable*>(this)->GetCellButton(visibleRow, column);
}
