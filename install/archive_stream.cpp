#include "install/archive_stream.h"

#include <unzip.h>

static_assert(ArchiveStream::kSeekSet == ZLIB_FILEFUNC_SEEK_SET &&
              ArchiveStream::kSeekCurrent == ZLIB_FILEFUNC_SEEK_CUR &&
              ArchiveStream::kSeekEnd == ZLIB_FILEFUNC_SEEK_END);

namespace {

ArchiveStream& StreamOf(voidpf stream) {
  return *static_cast<ArchiveStream*>(stream);
}

// The file is already open: minizip's "open" hands back the stream, and its "close" leaves the
// file to its owner.
voidpf OpenStream(voidpf opaque, const void*, int) {
  return opaque;
}
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  return StreamOf(stream).Read(buffer, size);
}
uLong WriteStream(voidpf, voidpf, const void*, uLong) {
  return 0;
}
ZPOS64_T TellStream(voidpf, voidpf stream) {
  return StreamOf(stream).Tell();
}
long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  return StreamOf(stream).Seek(offset, origin);
}
int CloseStream(voidpf, voidpf) {
  return 0;
}
int StreamError(voidpf, voidpf stream) {
  return StreamOf(stream).Failed() ? 1 : 0;
}

}  // namespace

void* OpenMinizipOver(ArchiveStream& stream) {
  if (stream.Failed()) return nullptr;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = &stream;
  return unzOpen2_64("", &functions);
}
