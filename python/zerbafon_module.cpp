// zerbafon._zerbafon: the C library for Python. Records are gathered in C++
// while the GIL is released (no Python object is touched then) and turned into
// dicts with the JSON output's field names once it is held again.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zerbafon.h"

namespace py = pybind11;

namespace {

// An owned copy of one message string. present keeps a missing string (None in Python) apart from
// an empty one.
struct Field {
    bool present = false;
    std::string bytes;
};

// The numbers stay in record, while the three strings whose storage belongs to the library are
// copied into the fields.
struct Message {
    zerbafon_message record;  // its pointers are not used once copied
    Field time, number, name;
};

// What one call found.
struct Records {
    // Set by whoever makes the Records, before conversion: it decides whether pressDict adds the
    // block numbers.
    bool grid = false;
    std::vector<zerbafon_press> presses;
    std::vector<Message> messages;

    // Copies the strings at once, because m's pointers last no longer than the callback or, when
    // polling, the next take. Both routes, onMessage and Receiver::take, come through here.
    void add(const zerbafon_message& m) {
        Message copy;
        copy.record = m;
        auto keep = [](Field& field, const char* bytes, size_t length) {
            field.present = bytes != nullptr;
            // The length is given, so a zero byte inside the string does not cut it short.
            if (bytes) field.bytes.assign(bytes, length);
        };
        keep(copy.time, m.time, m.time_length);
        keep(copy.number, m.number, m.number_length);
        keep(copy.name, m.name, m.name_length);
        messages.push_back(std::move(copy));
    }
};

// user is the Records whose address decodeFile puts in the callbacks.
void onPress(void* user, const zerbafon_press* press) { static_cast<Records*>(user)->presses.push_back(*press); }
void onMessage(void* user, const zerbafon_message* message) { static_cast<Records*>(user)->add(*message); }

// A borrowed pointer: the static exception object in the module's initialisation holds the
// reference.
PyObject* errorType = nullptr;  // zerbafon.Error

// zerbafon.Error: for a file with the command line's message ("a.wav: Cannot
// open WAV file: No such file or directory"), the part after the name in .text
// and the file in .path; for a receiver the status's text, .path None. ValueError
// and MemoryError for the rest.
[[noreturn]] void raise(int status, const zerbafon_file_info* info = nullptr, const py::object& path = py::none(),
                        const std::string& file = std::string()) {
    std::string text = zerbafon_strerror(status), message = text;
    // pybind11 turns value_error into ValueError and, below, bad_alloc into MemoryError. These
    // leave before the file message is built, so they carry no path or text attribute.
    if (status == ZERBAFON_ERROR_DETECTOR || status == ZERBAFON_ERROR_RATE || status == ZERBAFON_ERROR_LAYOUT)
        throw py::value_error(text);
    if (status == ZERBAFON_ERROR_MEMORY) throw std::bad_alloc();
    if (info) {
        auto fileMessage = [&](const char* name) {
            // The first call measures, with one byte more for the terminating null; the second
            // fills the buffer, and its result trims that byte off. A 40-character message gets 41
            // bytes and ends at 40.
            std::string out(zerbafon_file_message(name, status, info, nullptr, 0) + 1, '\0');
            out.resize(zerbafon_file_message(name, status, info, &out[0], out.size()));
            return out;
        };
        text = fileMessage(nullptr);
        message = fileMessage(file.c_str());
    }
    // Decoding with the file system's encoding reverses the os.fsencode of pathBytes, so a file
    // name that is not valid text still goes into the message instead of failing here.
    py::object error = py::reinterpret_borrow<py::object>(errorType)(
        py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefaultAndSize(message.data(), Py_ssize_t(message.size()))));
    error.attr("text") = text;
    error.attr("path") = path;
    // error_already_set takes over the Python error that is current, so the error must be set
    // before the throw.
    PyErr_SetObject(errorType, error.ptr());
    throw py::error_already_set();
}

py::object text(const Field& field) {
    if (!field.present) return py::none();
    // Byte for code point, as json.loads reads the command line's \u00XX escapes.
    return py::reinterpret_steal<py::object>(PyUnicode_DecodeLatin1(field.bytes.data(), Py_ssize_t(field.bytes.size()), nullptr));
}

// Both arms are made py::object because the conditional operator needs one common type.
py::object name(const char* value) { return value ? py::object(py::str(value)) : py::object(py::none()); }

// A null result becomes None through name(); that covers a reason that is neither of the two.
const char* absence(int reason) {
    return reason == ZERBAFON_ABSENCE_PRIVATE ? "private" : reason == ZERBAFON_ABSENCE_UNAVAILABLE ? "unavailable" : nullptr;
}

py::dict pressDict(const zerbafon_press& p, bool grid) {
    py::dict d;
    // key is a single char, given to Python as a string of length one.
    d["key"] = std::string(1, p.key);
    // A q24 press has zeros in these fields, so they are left out instead of being shown as block
    // 0.
    if (grid) {
        d["firstBlock"] = p.first_block;
        d["blockCount"] = p.block_count;
    }
    d["start"] = p.start;
    d["end"] = p.end;
    return d;
}

py::dict messageDict(const Message& message) {
    const zerbafon_message& m = message.record;
    // Indexed by the record's standard, so the order here must follow the values of
    // ZERBAFON_BELL202, ZERBAFON_V23 and ZERBAFON_DTMF.
    static const char* const standards[] = {"bell202", "v23", "dtmf"};
    py::dict d;
    d["standard"] = standards[m.standard];
    d["start"] = m.start;
    bool dtmf = m.standard == ZERBAFON_DTMF;
    // For DTMF the type is a character code: 65 gives "A" as both type and startKey. For the other
    // standards type stays a number and startKey is None.
    std::string startKey(1, char(m.type));
    if (dtmf) d["type"] = startKey;
    else d["type"] = m.type;
    d["typeName"] = name(m.type_name);
    d["startKey"] = dtmf ? py::object(py::str(startKey)) : py::object(py::none());
    d["checksum"] = name(m.checksum == ZERBAFON_CHECKSUM_OK ? "ok" : m.checksum == ZERBAFON_CHECKSUM_BAD ? "bad" : nullptr);
    d["time"] = text(message.time);
    const char* const parts[] = {"month", "day", "hour", "minute"};
    const int values[] = {m.month, m.day, m.hour, m.minute};
    // A negative part means the message does not give it, so it becomes None; 0 is a real value,
    // as in hour 0.
    for (int k = 0; k < 4; ++k) d[parts[k]] = values[k] < 0 ? py::object(py::none()) : py::object(py::int_(values[k]));
    d["number"] = text(message.number);
    d["name"] = text(message.name);
    d["numberAbsent"] = name(absence(m.number_absent));
    d["nameAbsent"] = name(absence(m.name_absent));
    return d;
}

// Makes Python objects, so the GIL must be held. Presses come before messages, each kind in the
// order it arrived.
py::list recordList(const Records& records) {
    py::list list;
    for (const zerbafon_press& press : records.presses) list.append(pressDict(press, records.grid));
    for (const Message& message : records.messages) list.append(messageDict(message));
    return list;
}

// os.fsencode takes str, bytes and path-like objects and raises TypeError for others. It runs
// Python code, so it has to come before the GIL is released.
std::string pathBytes(const py::object& path) {
    py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return encoded;
}

// How the file is read: with an encoding, headerless samples (zerbafon-decode --raw).
struct Layout {
    // Without a value, decodeFile passes a null encoding to the library.
    std::optional<std::string> encoding;
    uint32_t rate, channels, channel;
};

// The file's records and what the JSON output says besides, as one dict:
// sampleRate, then presses (and blockCount for grid, "detector" for the others)
// or for clip the messages.
py::dict decodeFile(const py::object& path, const std::string& detector, const Layout& layout) {
    std::string file = pathBytes(path);
    Records records;
    records.grid = detector == "grid";
    // The callbacks write into the local records, which outlives the call below.
    zerbafon_callbacks callbacks = {onPress, onMessage, &records};
    zerbafon_file_info info = {};
    zerbafon_file_options options = {layout.encoding ? layout.encoding->c_str() : nullptr, layout.rate,
                                     layout.channels, layout.channel};
    int status;
    {
        // The inner block ends the release before raise or the dicts, which need the GIL. What the
        // library reads meanwhile are C++ strings and structs, not Python objects.
        py::gil_scoped_release release;
        status = zerbafon_decode_file_with(file.c_str(), detector.c_str(), &options, &callbacks, &info);
    }
    if (status != ZERBAFON_OK) raise(status, &info, path, file);
    py::dict result;
    result["sampleRate"] = info.sample_rate;
    if (!records.grid) result["detector"] = detector;
    // decode looks the list up under this same key, so the two choices must agree.
    result[detector == "clip" ? "messages" : "presses"] = recordList(records);
    if (records.grid) result["blockCount"] = info.block_count;
    return result;
}

using Encoding = std::optional<std::string>;

py::dict decodeWhole(const py::object& path, const std::string& detector, const Encoding& encoding, uint32_t rate,
                     uint32_t channels, uint32_t channel) {
    return decodeFile(path, detector, Layout{encoding, rate, channels, channel});
}

py::list decode(const py::object& path, const std::string& detector, const Encoding& encoding, uint32_t rate,
                uint32_t channels, uint32_t channel) {
    // The same decode as decode_file with the list alone kept; the sample rate and the block count
    // are dropped.
    return decodeWhole(path, detector, encoding, rate, channels, channel)[detector == "clip" ? "messages" : "presses"];
}

class Receiver {
public:
    // Null callbacks make the library queue its records, which take() then drains. If opening
    // fails, raise throws and the destructor does not run, but zerbafon_open has left nothing to
    // free.
    Receiver(uint32_t rate, const std::string& detector) : rate(rate), detector(detector) {
        int status = zerbafon_open(detector.c_str(), rate, nullptr, &receiver);
        if (status != ZERBAFON_OK) raise(status);
    }
    ~Receiver() { zerbafon_close(&receiver); }

    // Feeds one array and returns the records that ended within it. int16 and float32 arrays that
    // are contiguous go to the library in place; strided ones and float64 go through feedCopies.
    py::list feed(const py::array& samples) {
        if (samples.ndim() != 1)
            throw py::value_error("samples must be one-dimensional, not of " + std::to_string(samples.ndim()) +
                                  " dimensions");
        // These test the element type without converting, so an int32 array is refused instead of
        // being silently cast.
        bool int16 = py::isinstance<py::array_t<int16_t>>(samples);
        bool float32 = py::isinstance<py::array_t<float>>(samples);
        bool float64 = py::isinstance<py::array_t<double>>(samples);
        if (!int16 && !float32 && !float64)
            throw py::type_error("samples must be int16, float32 or float64, not " +
                                 py::str(samples.dtype()).cast<std::string>());
        // A slice such as a[::2] is not contiguous: its samples do not lie side by side, so its
        // data pointer cannot be passed with a plain count.
        bool contiguous = samples.flags() & py::array::c_style;
        Records records;
        records.grid = detector == "grid";
        int status;
        {
            // The GIL is released before waiting for guard, so a waiting thread does not hold up
            // the rest of Python. Destruction runs in reverse, so guard is unlocked before the GIL
            // is taken back.
            py::gil_scoped_release release;
            std::lock_guard<std::mutex> lock(guard);
            if (int16 && contiguous) status = zerbafon_feed_int16(receiver, static_cast<const int16_t*>(samples.data()), size_t(samples.size()));
            else if (float32 && contiguous) status = zerbafon_feed_float(receiver, static_cast<const float*>(samples.data()), size_t(samples.size()));
            else if (int16) status = feedCopies<int16_t, int16_t>(samples, zerbafon_feed_int16);
            else if (float32) status = feedCopies<float, float>(samples, zerbafon_feed_float);
            else status = feedCopies<double, float>(samples, zerbafon_feed_float);
            // Taken under the same lock as the feed, so another thread cannot collect this call's
            // records. After a failure the queue is left for the next call that succeeds.
            if (status == ZERBAFON_OK) take(records);
        }
        if (status != ZERBAFON_OK) raise(status);
        return recordList(records);
    }

    // Ends the stream and returns what that closes. A second call succeeds with an empty list,
    // since the library's receiver returns at once when finished; a feed after it raises Error.
    py::list finish() {
        Records records;
        records.grid = detector == "grid";
        int status;
        {
            py::gil_scoped_release release;
            std::lock_guard<std::mutex> lock(guard);
            status = zerbafon_finish(receiver);
            if (status == ZERBAFON_OK) take(records);
        }
        if (status != ZERBAFON_OK) raise(status);
        return recordList(records);
    }

    uint32_t rate;
    std::string detector;

private:
    // A layout the library cannot take as it is (strided, or float64): through a
    // small buffer, piece by piece.
    template <typename From, typename To>
    int feedCopies(const py::array& samples, int (*feed)(zerbafon_receiver*, const To*, size_t)) {
        // Indexing through the view follows the array's stride. It asks for one dimension, which
        // feed has checked.
        auto view = samples.unchecked<From, 1>();
        To buffer[4096];
        for (py::ssize_t at = 0; at < view.shape(0);) {
            // 10000 samples go as 4096, 4096 and 1808; an empty array makes no call at all and
            // returns ZERBAFON_OK.
            py::ssize_t n = std::min<py::ssize_t>(4096, view.shape(0) - at);
            // float64 samples are narrowed to float here; the other types are copied unchanged.
            for (py::ssize_t k = 0; k < n; ++k) buffer[k] = To(view(at + k));
            int status = feed(receiver, buffer, size_t(n));
            // Stops at the first failing piece; the pieces before it have already been decoded.
            if (status != ZERBAFON_OK) return status;
            at += n;
        }
        return ZERBAFON_OK;
    }

    // Empties both queues; the caller must hold guard. Each message is copied by add before the
    // next call, which would overwrite its strings. A result other than 1, an error included, ends
    // its loop.
    void take(Records& records) {
        zerbafon_press press;
        zerbafon_message message;
        while (zerbafon_next_press(receiver, &press) == 1) records.presses.push_back(press);
        while (zerbafon_next_message(receiver, &message) == 1) records.add(message);
    }

    // Owned by this object and closed in the destructor. The mutex beside it makes the class
    // non-copyable, so two objects cannot close one receiver.
    zerbafon_receiver* receiver = nullptr;
    std::mutex guard;  // one feed at a time, whichever thread
};

}  // namespace

PYBIND11_MODULE(_zerbafon, m) {
    m.doc() = "DTMF key presses and caller-ID messages in audio (libzerbafon)";
    // Static, so the exception type lives as long as the process and the bare pointer in errorType
    // stays valid.
    static py::exception<std::exception> error(m, "Error");
    errorType = error.ptr();
    m.attr("__version__") = zerbafon_version();
    // encoding, rate, channels: headerless samples, as zerbafon-decode --raw reads them;
    // channel: the one decoded, from 0 (--channel N is N - 1).
    m.def("decode", &decode, py::arg("path"), py::arg("detector") = "q24", py::kw_only(),
          py::arg("encoding") = py::none(), py::arg("rate") = 0, py::arg("channels") = 1, py::arg("channel") = 0,
          "Every press (grid, q24) or caller-ID message (clip) in the file, as zerbafon-decode --json gives them.\n"
          "encoding ('u8', 's8', 's16le', 's16be', 'mulaw', 'alaw', 'f32le'), rate and channels read\n"
          "headerless samples as --raw does; channel is the channel decoded, from 0.");
    // Takes the same arguments as decode but returns the whole dict, for callers that need the
    // sample rate or block count.
    m.def("decode_file", &decodeWhole, py::arg("path"), py::arg("detector") = "q24", py::kw_only(),
          py::arg("encoding") = py::none(), py::arg("rate") = 0, py::arg("channels") = 1, py::arg("channel") = 0,
          "The file's records with its sample rate (and block count for grid), as one zerbafon-decode --json\n"
          "object; encoding, rate, channels and channel as for decode.");
    // feed and finish release the GIL themselves, around the library calls alone, so no call guard
    // is given here: they make Python objects before returning.
    py::class_<Receiver>(m, "Receiver")
        .def(py::init<uint32_t, const std::string&>(), py::arg("rate"), py::arg("detector") = "q24")
        .def("feed", &Receiver::feed, py::arg("samples"),
             "The next samples (1-D int16, float32 or float64); returns the records that ended.")
        .def("finish", &Receiver::finish, "The end of the stream; returns the records still open.")
        .def_readonly("rate", &Receiver::rate)
        .def_readonly("detector", &Receiver::detector);
}
