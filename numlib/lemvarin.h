/* lemvarin: a shared library with two file-driven entries.
 *
 *   FVreaddata()   reads the laboratory (ORN) detector file named in Filename.txt, for the data source
 *                  named in IDSource.txt (columns 1-2 of its second line: 1 for 128 x 128 cells, 2 for
 *                  64 x 64), and writes its grid of counts as text to test_buff2; echo and message files
 *                  FileTest1.txt, FileTest2.txt and Filcar.txt. Returns 1 when the file was read and its
 *                  table written, 2 otherwise: an input missing, unreadable or refused, an output that
 *                  could not be written, or a source other than 1 and 2 (test_buff2 then holds the table
 *                  of the last file read again; for source 4 only its first four lines). A data file is
 *                  refused unless it is an ORN raw file: its first record holds a header with whole
 *                  numbers as counting time (columns 25-30) and monitor (31-38), its counts are all
 *                  there, and it is no larger than an ORN file (2097152 bytes).
 *   lemvarin(code) writes the code to ifonct.txt; with code 1 it reads the names of an input and an
 *                  output file from temp_recip_names.txt and writes the reciprocal-lattice basis in the
 *                  frame of two reflections to the output file. Returns 1, also when there is nothing
 *                  to compute (no names, no input file: the output file is left as it was) or the input
 *                  is degenerate (the output file keeps what it held, created empty when there was
 *                  none). Returns 2 when an input is refused (nothing is written, not even ifonct.txt)
 *                  or a file it has to write could not be written.
 *
 * Name limits: the data-file name (line 1 of Filename.txt) holds at most 80 characters, the input and
 * output names (lines 1 and 2 of temp_recip_names.txt) at most 40 each; blanks after a name do not
 * count. A longer name is refused, never cut: the entry writes none of its files and returns 2
 * (FVreaddata gives the reason in Filcar.txt). No line of an input file may be longer than 1048576
 * characters: a longer line is refused the same way, without reading on.
 *
 * Every file name, temp_recip_names.txt included, resolves against the current directory. Text files
 * are written with CRLF line ends; lines read may end with CRLF or LF. The entries check their inputs
 * before they write anything. They keep their data in static storage and are not reentrant: call one at
 * a time.
 */
#ifndef LEMVARIN_H
#define LEMVARIN_H

#include <stdint.h>

#if defined(LEMVARIN_BUILDING)
#define LEMVARIN_API __attribute__((visibility("default")))
#else
#define LEMVARIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

LEMVARIN_API int32_t FVreaddata(void);
LEMVARIN_API int32_t lemvarin(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
