/*
 * Turns HUD windows and HUD 3D objects into package resources by laying out fields in a fixed
 * order in a DWBytes buffer and wrapping each buffer in a typed chunk. DWHudWindow first doubles
 * the variants for the two aspects if asked, then has DWHudWindowChunk build the chunk tree, and
 * last lists the text styles and textures that the variants name. DWHud3DObject is a separate path
 * for 3D objects and shares only the name hashing.
 */
#include "DiscWriter/DWHud.h"

#include "API/APIResourceTypes.h"

namespace {

// An absent name is stored as all ones here, whereas a material stores 0 for an absent texture.
constexpr u32 kNoName = 0xFFFFFFFF;
constexpr CMHUDWndFlags_e kWideVariantFlag = kCMHUDWndFlag_Wide;
constexpr u32 kTextBit = 0x4, k2DBit = 0x1, k3DBit = 0x2;
constexpr u16 kRenderPriorityVersion = 7;

u32 NameOrNone(const std::string& name)
{
    return name.empty() ? kNoName : DWNameCRC(name);
}

void Put(DWBytes& out, const BURect& rect)
{
    out.F32(rect.x).F32(rect.y).F32(rect.w).F32(rect.h);
}

void Put(DWBytes& out, const BUVector2& v)
{
    out.F32(v.x).F32(v.y);
}

// The type bits come from the same optionals that Variant tests, so they always agree with the
// chunks that follow: text and an image without a view give 0x4 | 0x1 = 0x5.
DWChunk Header(const DWHudVariant& variant)
{
    DWBytes out;
    const u32 uiTypes =
        (variant.text ? kTextBit : 0) | (variant.image ? k2DBit : 0) | (variant.view ? k3DBit : 0);
    out.U32(uiTypes).U32(variant.uiFlags);
    // The extra word sits between the flags and the position. This test and the version given to
    // the chunk below must go together, or a reader would find every later field four bytes off.
    if (variant.uiHeaderVersion == kRenderPriorityVersion)
        out.U32(0);
    Put(out, variant.position);
    Put(out, variant.clipRect);
    out.U32(NameOrNone(variant.parent)).S32(variant.iPriority);
    for (const BUVector4& color : variant.colors)
        out.F32(color.x).F32(color.y).F32(color.z).F32(color.w);
    out.F32(variant.fRotation);
    Put(out, variant.pivot);
    out.U32(variant.uiScreen).F32(variant.fParallax);
    return DWChunk(kCMChunkType_HUD_WindowHeader, out.Span()).Version(variant.uiHeaderVersion);
}

DWChunk Text(const DWHudText& text)
{
    DWBytes out;
    out.U32(text.uiFlags).U32(NameOrNone(text.style));
    Put(out, text.margins);
    out.U32(NameOrNone(text.string)).U32(text.uiBestFitLineCount);
    out.F32(text.fBestFitMaxScale).F32(text.fBestFitMinScale);
    out.F32(text.fBestFitMaxWidth).F32(text.fBestFitMaxHeight);
    out.U32(text.uiHorizontal).U32(text.uiVertical).U32(text.uiDefaultColor);
    // The scale is the last field, so leaving it out for version 5 moves nothing else.
    if (text.uiVersion != 5)
        Put(out, text.vScale);
    return DWChunk(kCMChunkType_HUD_TextWindow, out.Span()).Version(text.uiVersion);
}

DWChunk Image(const DWHud2D& image)
{
    DWBytes out;
    out.U32(NameOrNone(image.background));
    for (const BUVector2& uv : image.texCoords)
        Put(out, uv);
    for (const BUVector2& uv : image.maskCoords)
        Put(out, uv);
    out.U32(NameOrNone(image.sprites)).U32(NameOrNone(image.mask)).U32(image.uiTextureFlags);
    return DWChunk(kCMChunkType_HUD_2DWindow, out.Span());
}

DWChunk View(const DWHud3D& view)
{
    DWBytes out;
    out.U32(NameOrNone(view.object)).F32(view.vScale.x).F32(view.vScale.y).F32(view.vScale.z);
    out.F32(view.fFov);
    Put(out, view.vObjPos);
    return DWChunk(kCMChunkType_HUD_3DWindow, out.Span());
}

// The header goes first, then the contents in the order text, image, view. A variant with no
// contents still gives a window chunk, with the header alone.
DWChunk Variant(const DWHudVariant& variant)
{
    DWChunk chunk(kCMChunkType_HUD_Window);
    chunk.Add(Header(variant));
    if (variant.text)
        chunk.Add(Text(*variant.text));
    if (variant.image)
        chunk.Add(Image(*variant.image));
    if (variant.view)
        chunk.Add(View(*variant.view));
    return chunk;
}

} // namespace

DWChunk DWHudWindowChunk(const std::vector<DWHudVariant>& variants)
{
    DWChunk chunk(kCMChunkType_HUD);
    chunk.Version(2);
    for (const DWHudVariant& variant : variants)
        chunk.Add(Variant(variant));
    return chunk;
}

DWResource DWHudWindow(const std::string& name, std::vector<DWHudVariant> variants,
                       bool bBothAspects)
{
    // Each variant becomes a pair, the one without the wide flag first: A, B turns into A, A wide,
    // B, B wide. A wide flag set by the caller is overwritten, so variants laid out separately for
    // each aspect need bBothAspects to be false.
    if (bBothAspects) {
        std::vector<DWHudVariant> both;
        for (DWHudVariant& variant : variants) {
            variant.uiFlags &= ~kWideVariantFlag;
            both.push_back(variant);
            variant.uiFlags |= kWideVariantFlag;
            both.push_back(variant);
        }
        variants = std::move(both);
    }
    DWResource window{.eLibrary = kCMChunkType_Gen_HUDLibrary, .name = name};
    window.data.push_back(DWHudWindowChunk(variants));
    // The chunks hold only hashes, so the names themselves are listed here. This runs over the
    // doubled list, so a style or texture shared by both aspects is listed twice.
    for (const DWHudVariant& variant : variants) {
        if (variant.text && !variant.text->style.empty())
            window.references.push_back({kCMResourceType_TextStyle, variant.text->style});
        if (variant.image)
            for (const std::string* pTexture :
                 {&variant.image->background, &variant.image->mask, &variant.image->sprites})
                if (!pTexture->empty())
                    window.references.push_back({kCMResourceType_Texture, *pTexture});
    }
    return window;
}

namespace {

/// Component names are hashed in capitals, so that the logic finds them whatever their case.
u32 ComponentCRC(std::string name)
{
    // Only a to z change, so the result does not depend on the locale: "Door_1" is hashed as
    // "DOOR_1".
    for (char& c : name)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return DWNameCRC(name);
}

} // namespace

DWResource DWHud3DObject(const std::string& name, const std::string& root, u32 uiPriority,
                         const std::vector<DWHud3DObjComponent>& components)
{
    DWChunk object(kCMChunkType_Hud3D);
    object.Version(2);
    DWBytes info;
    info.U32(DWNameCRC(root)).U32(static_cast<u32>(components.size())).U32(uiPriority);
    object.Add(DWChunk(kCMChunkType_Hud3D_BaseInfo, info.Span()).Version(2));
    // Without components the element chunk is left out, and the count of 0 in the base info stands
    // alone. Otherwise each element is a pair of hashes, and only the component's name is put in
    // capitals first.
    if (!components.empty()) {
        DWBytes elements;
        for (const DWHud3DObjComponent& component : components)
            elements.U32(ComponentCRC(component.component)).U32(DWNameCRC(component.object));
        object.Add(DWChunk(kCMChunkType_Hud3D_ElemInfo, elements.Span()));
    }
    DWResource resource{.eLibrary = kCMChunkType_Gen_Hud3dLibrary, .name = name};
    resource.data.push_back(object);
    return resource;
}
