// CButtonTable: the scrolling, multi-column list of the multiplayer front end (the found
// sessions) and, through the session page's subclasses, the hero lists. The data (any number
// of rows, one text-and-value cell per column) is kept apart from the screen (a fixed number
// of visible rows, each a row of text buttons); the scroll offset is the data row shown in
// visible row 0, and one data row may be selected. The owning page draws the table,
// registers its mouse fields, feeds it the clicked field id and scrolls it.
//
// A cell button's mouse-field id is (table id << 16) | ((visible row & 0xFF) << 8) |
// (column & 0xFF), so every cell of a visible row shares the row byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/zr_button.h"

struct ButtonTableCell {
    std::string text;
    int32_t value = 0;  // the caller's tag for the row (a session or roster index)
};

struct ButtonTableColumn {
    std::string header;  // kept with the column; the page draws its own headings
    int32_t width = 0;   // virtual pixels
    uint8_t centred = 0;
    std::vector<ButtonTableCell> cells;  // one per data row
};

constexpr int32_t kButtonTableFirstId = 171;   // the first table's id; each new table takes the next
constexpr int32_t kButtonTableRowPitch = 26;   // virtual pixels from one visible row to the next
constexpr int32_t kButtonTableCellHeight = 24;
constexpr int32_t kButtonTableSessionRows = 12;
constexpr int32_t kButtonTableSessionRowsTall = 24;

class CButtonTable {
public:
    // Takes the next table id; no rows or columns, at 0, 0, gaps 2 and 2, scroll 0, nothing
    // selected, an empty selection key.
    CButtonTable();
    CButtonTable(const CButtonTable&) = delete;
    CButtonTable& operator=(const CButtonTable&) = delete;
    // RemoveAll, then frees everything.
    virtual ~CButtonTable();

    // Lays out the visible rows and columns. Empty here.
    virtual void Build();
    // Rebuilds the data rows. Empty here.
    virtual void Fill();
    // Called for each column of a clicked row that shows data. Empty here.
    virtual void OnCellClicked(int32_t visibleRow, int32_t column, int32_t value);

    // The found-sessions list: at 68, 288 with 12 visible rows and the columns "Ping" 50
    // centred, "Join" 50 centred, "#" 28, "Game Session" 614, "Players" 80 centred, "Status"
    // 80 centred; no data rows.
    void SetupSessionList();
    // The same with 24 visible rows.
    void SetupSessionListTall();
    // Removes every column with its cells and every visible row with its buttons.
    void RemoveAll();
    // Appends a column at the right (font -1: the buttons' default). Existing data rows get an
    // empty cell in it; every visible row gets a text button for it.
    void AddColumn(const char* header, int32_t width, uint8_t centred, int32_t font);
    int32_t GetRowCount() const;
    // Without columns: -1. Else appends a row (column 0 the text, "" for null, and the value;
    // the other cells empty with value 0), shows it when it is in view, returns its index.
    int32_t AddRow(const char* text, int32_t value);
    // Ignored out of range; sets the cell and the caption of the visible button showing it.
    void SetCell(int32_t row, int32_t column, const char* text, int32_t value);
    // The cell's text; null out of range.
    const char* GetCellText(int32_t row, int32_t column) const;
    // The cell's value; 0 out of range.
    int32_t GetCellValue(int32_t row, int32_t column) const;
    // Sets the caption of the button showing (data row, column) when that row is in view.
    void SetVisibleCaption(int32_t row, int32_t column, const char* text);
    // The first data row whose cell in the column equals the text exactly; -1 when none does
    // or the column does not exist.
    int32_t FindRow(int32_t column, const char* text) const;
    // Ignored out of range; selects the row and sets the visible cells' states.
    void SelectRow(int32_t row);
    void SelectRowByText(int32_t column, const char* text);
    // Removes every data row (columns and visible rows stay); nothing selected, scroll 0, every
    // visible cell empty and in state 0.
    void Clear();
    // Remembers the selected row's text in the column ("" when there is none).
    void SaveSelection(int32_t column);
    // Pulls the scroll offset back so the last page is full, then selects the row whose text in
    // the column equals the remembered one (nothing changes when none does).
    void RestoreSelection(int32_t column);
    // Every visible cell's state: 1 on the row showing the selected data row, else 0.
    void RefreshSelection();
    // Every visible cell's caption from the data (empty past the last row) and its state.
    void UpdateCaptions();
    // True when the table scrolled by one row.
    bool ScrollDown();
    bool ScrollUp();
    // Draws every cell button, row by row. Per frame.
    void Draw();
    // Registers every cell button's field moved by (dx, dy), threading the mouse-button
    // number; returns the next number.
    int32_t AddMouseFields(int32_t n, int32_t dx, int32_t dy);
    // False when the field id is another table's. Else selects the clicked visible row when it
    // shows data (OnCellClicked once per column) and returns true.
    bool HandleClick(int32_t fieldId);

    // Sets the number of visible rows: rows past the count go, new rows get a text button per
    // column. The table's Build (and the session lists) call it before adding columns.
    void SetVisibleRowCount(int32_t rows);
    // Moves the table's top-left corner; the cells of columns added afterwards sit there.
    void SetPos(int32_t x, int32_t y);

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetTableId() const { return m_tableId; }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    const std::string& GetSelectionKey() const { return m_selectionKey; }
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
    int32_t GetVisibleRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    const ButtonTableColumn* GetColumn(int32_t column) const;
    // The button of visible row r, column c; null out of range.
    CZRButton* GetCellButton(int32_t visibleRow, int32_t column);
    const CZRButton* GetCellButton(int32_t visibleRow, int32_t column) const;

protected:
    // The field id of visible row r, column c.
    int32_t CellFieldId(int32_t visibleRow, int32_t column) const;
    // Appends the text button of (visible row, column) to that row.
    void AddCellButton(int32_t visibleRow, int32_t column, int32_t x, int32_t font);
    // The virtual x of the column's cells.
    int32_t ColumnX(int32_t column) const;

    std::vector<std::vector<CZRButton>> m_rows;  // visible rows, one button per column
    int32_t m_x = 0, m_y = 0;
    int32_t m_columnGap = 2;
    int32_t m_rowGap = 2;  // kept; rows are placed kButtonTableRowPitch apart
    int32_t m_tableId;
    int32_t m_scrollOffset = 0;
    int32_t m_selectedRow = -1;
    std::string m_selectionKey;
    std::vector<ButtonTableColumn> m_columns;

private:
    void SetupSessionColumns(int32_t visibleRows);
    static int32_t s_nextTableId;
};
