// The picture always whole: it fits the viewport both ways (page.css), and the key table stands
// beside it only where the viewport has room for both, else it goes below the fold.

function pixels(style, property) {
  return parseFloat(style.getPropertyValue(property)) || 0;
}

export function keepPictureWhole(root) {
  const place = () => {
    const style = getComputedStyle(root);
    const margin = pixels(style, "--page-margin");
    const tableRoom = pixels(style, "--table-room");
    const pictureWidth = Math.min(innerWidth - 2 * margin, ((innerHeight - 2 * margin) * 4) / 3);
    root.classList.toggle("table-beside", innerWidth - 2 * margin - pictureWidth >= tableRoom);
  };
  addEventListener("resize", place);
  place();
}
