// velkor-xls-read PATH SHEET MAX_CELLS MAX_TEXT
//
// Prints the non-empty cells of the named sheet of an .xls workbook on
// stdout, for the workbook exchange, which runs this program with a time
// and a memory limit and trusts nothing it prints:
//
//   VXLS 1\n
//   ROW COLUMN KIND LENGTH\n PAYLOAD      (1-based; KIND N: number "%.17g",
//                                          T: UTF-8 text of at most MAX_TEXT
//                                          characters)
//   END COUNT\n
//
// Exit codes: 0 read, 2 usage, 3 no such sheet, 4 damaged, 5 more than
// MAX_CELLS cells.

#include <freexl.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Exit { Read = 0, Usage = 2, NoSheet = 3, Damaged = 4, TooMany = 5 };

bool ParseCount(const char* text, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// The first maxChars characters of a UTF-8 text, as a byte count.
std::size_t KeptBytes(const char* text, unsigned long long maxChars) {
    std::size_t bytes = 0;
    for (unsigned long long chars = 0; text[bytes] != '\0' && chars < maxChars; ++chars) {
        ++bytes;
        while ((static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return bytes;
}

void PrintCell(unsigned row, unsigned column, char kind, const char* payload, std::size_t length) {
    std::printf("%u %u %c %zu\n", row, column, kind, length);
    std::fwrite(payload, 1, length, stdout);
}

bool PrintValue(unsigned row, unsigned column, const FreeXL_CellValue& cell,
                unsigned long long maxText) {
    char number[64];
    switch (cell.type) {
        case FREEXL_CELL_INT: {
            const int n = std::snprintf(number, sizeof number, "%d", cell.value.int_value);
            PrintCell(row, column, 'N', number, std::size_t(n));
            return true;
        }
        case FREEXL_CELL_DOUBLE: {
            const int n = std::snprintf(number, sizeof number, "%.17g", cell.value.double_value);
            PrintCell(row, column, 'N', number, std::size_t(n));
            return true;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (!cell.value.text_value || cell.value.text_value[0] == '\0') return false;
            PrintCell(row, column, 'T', cell.value.text_value,
                      KeptBytes(cell.value.text_value, maxText));
            return true;
        default:
            return false;
    }
}

int ReadSheet(const void* book, const char* sheetName, unsigned long long maxCells,
              unsigned long long maxText) {
    unsigned sheets = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) return Damaged;
    for (unsigned i = 0; i < sheets && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        const auto index = static_cast<unsigned short>(i);
        if (freexl_get_worksheet_name(book, index, &name) != FREEXL_OK || !name ||
            strcasecmp(name, sheetName) != 0)
            continue;
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
            return Damaged;
        std::printf("VXLS 1\n");
        unsigned long long count = 0;
        for (unsigned row = 0; row < rows; ++row)
            for (unsigned column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(book, row, static_cast<unsigned short>(column), &cell) !=
                        FREEXL_OK ||
                    !PrintValue(row + 1, column + 1, cell, maxText))
                    continue;
                if (++count > maxCells) return TooMany;
            }
        std::printf("END %llu\n", count);
        return std::fflush(stdout) == 0 ? Read : Damaged;
    }
    return NoSheet;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long maxCells = 0, maxText = 0;
    if (argc != 5 || !ParseCount(argv[3], maxCells) || !ParseCount(argv[4], maxText)) {
        std::fprintf(stderr, "usage: velkor-xls-read PATH SHEET MAX_CELLS MAX_TEXT\n");
        return Usage;
    }
    const void* book = nullptr;
    if (freexl_open(argv[1], &book) != FREEXL_OK) {
        std::fprintf(stderr, "velkor-xls-read: %s cannot be read\n", argv[1]);
        return Damaged;
    }
    const int result = ReadSheet(book, argv[2], maxCells, maxText);
    freexl_close(book);
    return result;
}
