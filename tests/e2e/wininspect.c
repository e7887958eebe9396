/* Reports what Windows itself reads from an installed program and its shortcut, and which font
 * GDI gives for a face name, for the tests under Wine. Prints key=value lines in UTF-8.
 *   wininspect link FILE.lnk      target, arguments, working folder, icon of a shortcut
 *   wininspect exe FILE.exe       version strings, icon sizes, DPI awareness of the manifest
 *   wininspect font FACE HEIGHT   the face GDI selects, its cell height, the advances of A and 中
 */
#define COBJMACROS
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* Runs one of three queries, chosen by the first argument, and prints the answers to standard
   output as key=value lines, with failures reported on standard error. Wide strings from Windows
   pass through a shared helper that converts them to UTF-8 and prints an empty value if the
   conversion fails, for example when the text exceeds its buffer. Each query returns the exit
   status: 0 when it could read its subject and 1 when it could not, while 2 marks wrong usage. */
static void put(const char* key, const wchar_t* value) {
    char utf8[2048];
    if (!WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, NULL, NULL)) {
        utf8[0] = 0;
    }
    printf("%s=%s\n", key, utf8);
}

/* One shell link object is used through two interfaces: IPersistFile loads the file into it, then
   IShellLinkW reads the fields. */
static int showLink(const wchar_t* file) {
    IShellLinkW* shellLink;
    IPersistFile* persist;
    wchar_t text[MAX_PATH];
    int index;
    /* COM must be initialised on this thread before the object can be created. */
    CoInitialize(NULL);
    /* The chain stops at the first failure, so each call uses only pointers that the calls before
       it have filled in. */
    if (FAILED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW,
                                (void**)&shellLink)) ||
        FAILED(IShellLinkW_QueryInterface(shellLink, &IID_IPersistFile, (void**)&persist)) ||
        FAILED(IPersistFile_Load(persist, file, STGM_READ))) {
        fprintf(stderr, "cannot read the shortcut\n");
        return 1;
    }
    /* The raw path is the one stored in the shortcut, with any environment variables left
       unexpanded. */
    IShellLinkW_GetPath(shellLink, text, MAX_PATH, NULL, SLGP_RAWPATH);
    put("target", text);
    IShellLinkW_GetArguments(shellLink, text, MAX_PATH);
    put("arguments", text);
    IShellLinkW_GetWorkingDirectory(shellLink, text, MAX_PATH);
    put("folder", text);
    IShellLinkW_GetIconLocation(shellLink, text, MAX_PATH, &index);
    put("icon", text);
    printf("icon-index=%d\n", index);
    return 0;
}

#pragma pack(push, 2)
/* Mirrors the resource's layout of 14 bytes an entry: 4 + 4 + 4 + 2. Default alignment would pad
   it to 16, and every entry after the first would be read from the wrong place. */
typedef struct {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
} IconEntry;
/* A 6-byte header followed directly by the entries, which the 2-byte packing also ensures. The
   array is declared with one element, but count says how many really follow. */
typedef struct {
    WORD reserved, type, count;
    IconEntry entries[1];
} IconGroup;
#pragma pack(pop)

static int showExe(const wchar_t* file) {
    DWORD size = GetFileVersionInfoSizeW(file, NULL);
    static BYTE info[65536];
    /* Information larger than the buffer is refused with the same message as information that is
       absent. */
    if (size == 0 || size > sizeof info || !GetFileVersionInfoW(file, 0, size, info)) {
        fprintf(stderr, "no version information\n");
        return 1;
    }
    /* The eight hexadecimal digits in a path select a language and code page, so the last entry
       reads the description from a different block than the others. */
    static const struct {
        const char* key;
        const wchar_t* path;
    } strings[] = {
        {"product", L"\\StringFileInfo\\040904B0\\ProductName"},
        {"version", L"\\StringFileInfo\\040904B0\\FileVersion"},
        {"description", L"\\StringFileInfo\\040904B0\\FileDescription"},
        {"description-zh", L"\\StringFileInfo\\080404B0\\FileDescription"},
    };
    for (size_t i = 0; i < sizeof strings / sizeof strings[0]; ++i) {
        wchar_t* value;
        UINT length;
        /* A string that is absent still gives its line, with an empty value; the pointer is used
           only if the query succeeded. */
        put(strings[i].key,
            VerQueryValueW(info, strings[i].path, (void**)&value, &length) ? value : L"");
    }
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    /* The root block holds the binary version: two 32-bit values with two 16-bit parts each, so a
       high value of 0x00010002 prints as 1.2. Without it the line is left out. */
    if (VerQueryValueW(info, L"\\", (void**)&fixed, &length)) {
        printf("fixed-version=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
               LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
               LOWORD(fixed->dwFileVersionLS));
    }

    /* Loaded as data, the program's resources can be read without running its code. */
    HMODULE module = LoadLibraryExW(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON) : NULL;
    printf("icon-sizes=");
    if (found) {
        /* Points into the loaded module, so the module has to stay loaded while the entries are
           read. */
        const IconGroup* group = LockResource(LoadResource(module, found));
        for (WORD i = 0; i < group->count; ++i) {
            /* 0 stands for 256 */
            printf("%s%d", i ? " " : "", group->entries[i].width ? group->entries[i].width : 256);
        }
    }
    printf("\n");
    found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST) : NULL;
    /* Starts empty, so without a manifest the searches below find nothing and both keys print
       empty values. */
    char manifest[8192] = "";
    if (found) {
        DWORD bytes = SizeofResource(module, found);
        if (bytes >= sizeof manifest)
            bytes = sizeof manifest - 1;
        /* The resource has no terminating zero of its own; the limit above leaves one byte for the
           zero the string functions need. */
        memcpy(manifest, LockResource(LoadResource(module, found)), bytes);
        manifest[bytes] = 0;
    }
    /* The text of the first element of each name, as Windows takes it. */
    static const char* const elements[] = {"dpiAwareness", "dpiAware"};
    for (size_t i = 0; i < 2; ++i) {
        char open[64];
        /* The space after the name keeps dpiAware from matching the start of dpiAwareness. It also
           means that an element is found only if something, such as a namespace attribute, follows
           its name. */
        snprintf(open, sizeof open, "<%s ", elements[i]);
        const char* start = strstr(manifest, open);
        start = start ? strchr(start, '>') : NULL;
        const char* end = start ? strchr(start, '<') : NULL;
        /* The text lies strictly between the two brackets: for "true" they are 5 characters apart,
           so 4 are printed. If any search failed, the length is 0. */
        printf("%s=%.*s\n", elements[i], end ? (int)(end - start - 1) : 0, end ? start + 1 : "");
    }
    return 0;
}

static int showFont(const wchar_t* face, int height) {
    HDC dc = CreateCompatibleDC(NULL);
    LOGFONTW request = {0};
    request.lfHeight = height;
    request.lfCharSet = DEFAULT_CHARSET;
    /* Copies at most one character less than the field holds; the zeroed structure supplies the
       terminator for a long name. */
    wcsncpy(request.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&request);
    /* The font must be selected into the context, because the calls below describe whichever font
       is current there. */
    if (!dc || !font || !SelectObject(dc, font)) {
        fprintf(stderr, "cannot select the font\n");
        return 1;
    }
    /* GetTextFace answers with the name asked for; the font file's own name says what GDI
     * really chose. */
    wchar_t name[LF_FACESIZE];
    GetTextFaceW(dc, LF_FACESIZE, name);
    put("text-face", name);
    static BYTE metrics[4096];
    OUTLINETEXTMETRICW* outline = (OUTLINETEXTMETRICW*)metrics;
    /* Succeeds only for outline fonts; for a bitmap font no face line is printed. */
    if (GetOutlineTextMetricsW(dc, sizeof metrics, outline)) {
        /* Despite its pointer type, this member holds the byte offset of the name from the start
           of the buffer. */
        put("face", (const wchar_t*)(metrics + (size_t)outline->otmpFaceName));
    }
    TEXTMETRICW text;
    GetTextMetricsW(dc, &text);
    printf("cell-height=%ld\n", (long)text.tmHeight);
    SIZE latin, chinese;
    GetTextExtentPoint32W(dc, L"A", 1, &latin);
    GetTextExtentPoint32W(dc, L"\x4e2d", 1, &chinese);
    printf("advance-latin=%ld\nadvance-chinese=%ld\n", (long)latin.cx, (long)chinese.cx);
    return 0;
}

int wmain(int argc, wchar_t** argv);

/* Takes wide arguments, so file and face names outside the system code page arrive intact. The
   counts include the program's own name, hence 3 for a mode with one operand. */
int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && wcscmp(argv[1], L"link") == 0)
        return showLink(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"exe") == 0)
        return showExe(argv[2]);
    if (argc == 4 && wcscmp(argv[1], L"font") == 0)
        return showFont(argv[2], _wtoi(argv[3]));
    fprintf(stderr, "usage: wininspect link FILE.lnk | exe FILE.exe | font FACE HEIGHT\n");
    return 2;
}
