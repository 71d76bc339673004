#pragma once

// Names shared by the XML object-graph writer and reader (and by the value coders that
// the graphics kit adds to them). Built-in elements carry the "zv" prefix, built-in
// attributes the "zva" prefix; both are bound to the URIs below in every root element.

namespace zvxml {

inline constexpr char ElementNamespaceURI[] = "http://www.zorvane.com/xml/zv";
inline constexpr char AttributeNamespaceURI[] = "http://www.zorvane.com/xml/zva";

inline constexpr char Declaration[] = "<?xml version=\"1.0\"?>\n";

// Elements.
inline constexpr char NumberElement[] = "zv:number";
inline constexpr char StringElement[] = "zv:string";
inline constexpr char NullElement[] = "zv:null";
inline constexpr char ArrayElement[] = "zv:array";
inline constexpr char PropertyMapElement[] = "zv:property-map";
inline constexpr char PropertyKeyElement[] = "zv:property-key";
inline constexpr char IndexPathElement[] = "zv:index-path";
inline constexpr char IndexElement[] = "zv:index";
inline constexpr char ValueElement[] = "zv:value";
inline constexpr char PointElement[] = "zv:point";
inline constexpr char SizeElement[] = "zv:size";
inline constexpr char RectElement[] = "zv:rect";
inline constexpr char ObjectRefElement[] = "zv:object-ref";
inline constexpr char TextElement[] = "zv:text";

// Attributes.
inline constexpr char NumberAttribute[] = "zva:number";
inline constexpr char TypeAttribute[] = "zva:type";
inline constexpr char StringAttribute[] = "zva:string";
inline constexpr char VersionAttribute[] = "zva:version";
inline constexpr char ValueAttribute[] = "zva:value";
// A property key that holds characters XML cannot carry (control characters other than
// tab, line feed and carriage return; U+FFFE, U+FFFF): "zva:value" holds it with U+FFFD
// in their place, this attribute the whole key percent-escaped as strings are.
inline constexpr char EscapedValueAttribute[] = "zva:escaped-value";
inline constexpr char OidAttribute[] = "zva:oid";
inline constexpr char XAttribute[] = "zva:x";
inline constexpr char YAttribute[] = "zva:y";
inline constexpr char WAttribute[] = "zva:w";
inline constexpr char HAttribute[] = "zva:h";

// The version of property maps whose keys live in "zva:value".
inline constexpr int PropertyMapVersion = 3;

// The deepest element nesting the reader's parser accepts (the root element is level 1).
// The writer refuses to produce a document deeper than this, so that every file it
// writes can be read back.
inline constexpr int MaximumElementDepth = 98;

}  // namespace zvxml
