/* lemvarin: a shared library with two file-driven entries.
 *
 *   FVreaddata()   reads the laboratory (ORN) detector file named in Filename.txt, for the data source
 *                  named in IDSource.txt, and writes its grid of counts as text to test_buff2; echo and
 *                  message files FileTest1.txt, FileTest2.txt and Filcar.txt. Returns 1 when the call
 *                  completed, 2 when an input could not be read or an output could not be written.
 *   lemvarin(code) writes the code to ifonct.txt; with code 1 it reads the names of an input and an
 *                  output file from temp_recip_names.txt and writes the reciprocal-lattice basis in the
 *                  frame of two reflections to the output file. Returns 1 (also when the input is
 *                  degenerate: the output file is then left empty), 2 when a file it has to write
 *                  could not be written.
 *
 * Every file name, temp_recip_names.txt included, resolves against the current directory. Text files
 * are written with CRLF line ends; lines read may end with CRLF or LF. The entries keep their data in
 * static storage and are not reentrant: call one at a time.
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
